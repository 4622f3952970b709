// The real save chooser: the default extension is added before the replace question, which only
// a chooser that replaces asks; the help window's save goes through it.

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/common/file_chooser.h"
#include "ui/main_window/text_window.h"

using namespace lf::ui;

namespace {

// Types a name into the real chooser and accepts it; answers a replace question with `answer`
// and remembers its text. A chooser still open after the question is cancelled.
class ChooserDriver {
public:
    // The timer keeps firing while ChooseFile runs its modal loop, so Step can drive the chooser
    // and any replace question without returning to the test first.
    ChooserDriver(QString typed, QMessageBox::StandardButton answer)
        : typed_(std::move(typed)), answer_(answer) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Step(); });
        timer_.start(20);
    }
    QString question;

private:
    // Each tick acts on whatever window is modal now. A replace question is modal above the
    // chooser, so it is answered first and its text kept for the test. Ticks with neither window
    // open do nothing.
    void Step() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->button(answer_)->click();
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(modal);
        if (chooser == nullptr) {
            return;
        }
        // A chooser still open after one accept means the replace question was answered No and the
        // chooser stayed up. Rejecting it ends the modal loop, so ChooseFile returns an empty
        // string.
        if (accepted_) {
            chooser->reject();
            return;
        }
        chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(typed_);
        accepted_ = true;
        // Queued, so the accept and any replace question it opens run from the event loop after
        // this timer callback has returned.
        QMetaObject::invokeMethod(chooser, "accept", Qt::QueuedConnection);
    }

    // The timer belongs to the driver, so polling stops when the driver goes out of scope at the
    // end of each case.
    QTimer timer_;
    QString typed_;
    QMessageBox::StandardButton answer_;
    bool accepted_ = false;
};

}  // namespace

class FileChooserTest : public QObject {
    Q_OBJECT
private slots:
    void replaceQuestionComesAfterTheDefaultExtension();
    void helpWindowSavesThroughAReplaceAskingChooser();
};

void FileChooserTest::replaceQuestionComesAfterTheDefaultExtension() {
    struct Case {
        const char* description;
        bool confirmReplace;
        QMessageBox::StandardButton answer;
        bool asked;
        bool chosen;
    };
    // In the third case the No answer is never used, because a chooser that does not confirm asks
    // nothing.
    const Case cases[] = {
        {"asks, and Yes replaces", true, QMessageBox::Yes, true, true},
        {"asks, and No keeps the file", true, QMessageBox::No, true, false},
        {"an appending chooser does not ask", false, QMessageBox::No, false, true},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, holding an empty notes.txt that the typed name will
        // collide with.
        QTemporaryDir folder;
        QFile existing(folder.filePath(QStringLiteral("notes.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        FileChoice choice{FileChoice::Kind::Save,
                          QStringLiteral("Save"),
                          folder.path(),
                          {},
                          QStringLiteral("Text Files (*.txt);;All Files (*)"),
                          QStringLiteral("txt"),
                          c.confirmReplace};
        // Only "notes" is typed, so a question naming notes.txt shows the txt extension was added
        // before the question was asked.
        ChooserDriver driver(QStringLiteral("notes"), c.answer);
        const QString chosen = ChooseFile(nullptr, choice);
        QCOMPARE(!driver.question.isEmpty(), c.asked);
        if (c.asked) {
            QVERIFY2(driver.question.contains(QStringLiteral("notes.txt")), c.description);
        }
        // When No is answered, the driver rejects the chooser that stayed open, so the expected
        // result is an empty string.
        QCOMPARE(chosen, c.chosen ? existing.fileName() : QString());
    }
}

void FileChooserTest::helpWindowSavesThroughAReplaceAskingChooser() {
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("help.txt"));
    FileChoice asked;
    // The callback takes the place of the real chooser; it records the FileChoice it is given and
    // answers with the target path.
    SetFileChooserAnswer([&](const FileChoice& choice) {
        asked = choice;
        return target;
    });
    TextWindow* help = CreateHelpWindow(nullptr, lf::UiLanguage::English, false);
    help->findChild<QPushButton*>(QStringLiteral("save"))->click();
    SetFileChooserAnswer({});
    QCOMPARE(asked.kind, FileChoice::Kind::Save);
    QVERIFY(asked.confirmReplace);
    QCOMPARE(asked.defaultExtension, QStringLiteral("txt"));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The file exists and holds the help text, so the save wrote to the path the chooser answered.
    QVERIFY(saved.readAll().contains("help"));
    delete help;
}

QTEST_MAIN(FileChooserTest)
#include "file_chooser_test.moc"
