// Preferences and its two option dialogs opened from the main window: what their Apply changes
// in the running program at once, and what waits for the next start (the log release clock).

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/own_options.h"
#include "integration/loopback_client.h"
#include "ui/common/colours.h"
#include "ui/common/elided_label.h"
#include "ui/common/file_chooser.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/tray_icon.h"
#include "ui/options/option_dialog.h"
#include "ui/session/desktop_session.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// Looks a control up by object name anywhere below `parent`, since findChild searches recursively,
// and casts it to T. A missing or differently typed control ends the whole test run through
// qFatal, not just the current case, so a renamed control shows up at once.
template <typename T>
T* Find(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control named %s", name);
    }
    return found;
}

// Clicks `button`, which opens a modal dialog, and runs `act` on that dialog while it is open.
// `act` ends by closing it.
void WithModal(QAbstractButton* button, const std::function<void(QWidget&)>& act) {
    // WithModal only works if the click blocks in the dialog's own event loop. The zero-delay
    // timer is queued first, and that loop runs it, so `act` finds the dialog as the active modal
    // widget. Nested calls work the same way, one loop deeper. If `act` does not close the dialog,
    // click never returns.
    bool ran = false;
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal != nullptr);
        act(*modal);
        ran = true;
    });
    // If the button opens no modal loop, click returns before any event loop has run the timer, so
    // `ran` is still false and the check below fails.
    button->click();
    // A QVERIFY inside the lambda returns only from the lambda. The failure is still recorded, but
    // `ran` then stays false, so this check stops the caller too.
    QVERIFY(ran);
}

void Click(QWidget& dialog, const char* name) {
    Find<QAbstractButton>(dialog, name)->click();
}

// Reads the colour the widget paints with when active. The default role, Base, is the fill of edit
// fields and item views. Other roles, such as Button or ButtonText, can be passed for the combo
// box face.
QColor Background(QWidget* widget, QPalette::ColorRole role = QPalette::Base) {
    return widget->palette().color(QPalette::Active, role);
}

// One request on the window's server; waits for its row to finish.
void ServeOneRequest(DesktopSession& session) {
    session.Window().PressStart();
    auto port = session.Engine().WaitUntilListening(std::chrono::seconds(5));
    QVERIFY(port.has_value());
    const std::string response = test::Exchange(*port, "GET /none HTTP/1.1\r\n\r\n");
    QVERIFY(!response.empty());
}

}  // namespace

// QTest runs each private slot as a separate test case, in declaration order. The sandbox is held
// by the test object, so files written under its path outlive one case. That is why several cases
// finish by saving empty own options.
class PreferencesFlowTest : public QObject {
    Q_OBJECT
private slots:
    void applyInEitherChildDialogReachesTheWindow();
    void themeColoursRecolourTheListAndFieldsAtOnce();
    void formatAndSortingReachTheEngineAtOnce();
    void byteRangesAreKeptInOurOwnFileAndReachTheEngine();
    void receivePhoneAndArchiveOptionsAreKeptAndReachTheEngine();
    void startRefusesAReceiveFolderThatCannotTakeFiles();
    void aReceiveFolderTypedWhileServingIsCheckedAsStartChecksIt();
    void theWindowSaysWhereReceivedFilesGoWhileServing();
    void loggingTurnedOnWhileRunningWritesNothingUntilRestart();
    void intervalZeroWritesAlmostAtOnce();

private:
    // Its path holds the own-options file, which the byte-range case checks, as well as the log
    // files and receive folders the cases create.
    test::Sandbox sandbox_;
};

// The record handed to OpenSession is read again after the dialogs close, so it is the record the
// session writes accepted choices back into.
void PreferencesFlowTest::applyInEitherChildDialogReachesTheWindow() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.automaticLogging = 1;
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    // Baseline: logging is on and no tray icon is shown, so each change below is visible.
    QVERIFY(session->Controls().Current()->automaticLogging);
    QVERIFY(!window.Tray().Present());

    WithModal(Find<QPushButton>(window, "preferences"), [&](QWidget& preferences) {
        QCOMPARE(preferences.objectName(), QString("preferencesDialog"));
        WithModal(Find<QPushButton>(preferences, "minimizationOptions"), [&](QWidget& options) {
            // Both boxes are toggled. The final checks show that trayOnlyWhenMinimized ends at 0,
            // so with the icon on and not limited to minimizing, Apply shows it straight away.
            Click(options, "trayIcon");
            Click(options, "trayOnlyWhenMinimized");
            Click(options, "apply");
            QVERIFY(window.Tray().Present());  // always shown now, at once
            // Cancel after Apply keeps what Apply already did. The second visit below starts with
            // the icon on.
            Click(options, "cancel");
        });
        WithModal(Find<QPushButton>(preferences, "loggingConfiguration"), [&](QWidget& logging) {
            Click(logging, "automaticLogging");
            Click(logging, "ok");
            // OK in the logging dialog applies and closes it, and the published controls already
            // show logging off.
            QVERIFY(!session->Controls().Current()->automaticLogging);  // off takes effect at once
        });
        // Turning the tray icon off removes a shown icon at Apply.
        WithModal(Find<QPushButton>(preferences, "minimizationOptions"), [&](QWidget& options) {
            Click(options, "trayIcon");
            Click(options, "ok");
            QVERIFY(!window.Tray().Present());
        });
        // Cancelling Preferences itself does not undo what its child dialogs applied, as the three
        // checks below show.
        Click(preferences, "cancel");
    });
    QCOMPARE(settings.trayIcon, 0);
    QCOMPARE(settings.trayOnlyWhenMinimized, 0);
    QCOMPARE(settings.automaticLogging, 0);
}

// The window starts in the program's own dark green theme. Switching to system colours must
// repaint the existing widgets without a restart.
void PreferencesFlowTest::themeColoursRecolourTheListAndFieldsAtOnce() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    auto* interface = Find<QComboBox>(window, "interface");
    auto* folder = Find<QLineEdit>(window, "folder");
    // The interface box is drawn like the other fields: its closed face is a button.
    QCOMPARE(Background(interface, QPalette::Button), kDarkGreen);
    QCOMPARE(Background(interface, QPalette::ButtonText), QColor(Qt::white));
    QCOMPARE(Background(folder), kDarkGreen);
    QCOMPARE(Background(window.List()->viewport()), kDarkGreen);

    WithModal(Find<QPushButton>(window, "preferences"), [&](QWidget& preferences) {
        // The record ends with useWindowsColors set to 1, so this click turns the box on.
        Click(preferences, "useWindowsColors");
        Click(preferences, "ok");
    });
    QCOMPARE(settings.useWindowsColors, 1);
    // The same widget pointers found before the change are checked, so the fields are recoloured
    // in place rather than replaced.
    for (QWidget* field :
         std::initializer_list<QWidget*>{interface, folder, window.List()->viewport()}) {
        QVERIFY2(Background(field) != kDarkGreen, qPrintable(field->objectName()));
    }
    QVERIFY(Background(interface, QPalette::Button) != kDarkGreen);
}

void PreferencesFlowTest::formatAndSortingReachTheEngineAtOnce() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    auto session = test::OpenSession(settings);
    WithModal(Find<QPushButton>(session->Window(), "preferences"), [&](QWidget& preferences) {
        auto* format = Find<QLineEdit>(preferences, "dateTimeFormat");
        // Select-all then insert replaces the whole text as typing would, leaving just "%Y".
        format->selectAll();
        format->insert("%Y");
        Click(preferences, "noClientSorting");
        // Apply publishes the change, and the following Cancel does not take it back. The values
        // are read only after the dialog has closed.
        Click(preferences, "apply");
        Click(preferences, "cancel");
    });
    // Current() is the controls snapshot the engine sees.
    auto published = session->Controls().Current();
    QCOMPARE(published->dateTimeFormat, std::string("%Y"));
    QVERIFY(published->noClientSorting);

    // A real request proves the format is used for new rows, not just stored.
    ServeOneRequest(*session);
    ConnectionList& list = session->List();
    QTRY_COMPARE(list.RowCount(), 1u);
    const QString year = QString::number(QDate::currentDate().year());
    // Column 7 of the first row shows the timestamp formatted with "%Y", which gives only the
    // four-digit current year. QTRY waits because the view fills in asynchronously.
    QTRY_COMPARE(session->Window().List()->model()->index(0, 7).data().toString(), year);
}

// The option lives in our own file, never in the settings record; a damaged file is the default.
void PreferencesFlowTest::byteRangesAreKeptInOurOwnFileAndReachTheEngine() {
    test::BoxRecorder boxes;
    const std::string path = OwnOptionsPath();
    // Ensures the file this case rewrites and damages lives inside the sandbox and not in a real
    // profile.
    QVERIFY(QString::fromStdString(path).startsWith(sandbox_.Path()));
    SettingsRecord settings = test::TestSettings();
    {
        auto session = test::OpenSession(settings);
        QVERIFY(!session->Controls().Current()->byteRanges);
        WithModal(Find<QPushButton>(session->Window(), "preferences"), [&](QWidget& preferences) {
            auto* box = Find<QCheckBox>(preferences, "byteRanges");
            QCOMPARE(box->text(),
                     QStringLiteral("Allow resuming downloads and seeking in media (byte ranges)"));
            QVERIFY(!box->isChecked());
            box->click();
            // Toggling the box counts as a pending change and enables Apply. OK then applies it.
            QVERIFY(Find<QPushButton>(preferences, "apply")->isEnabled());
            Click(preferences, "ok");
        });
        QVERIFY(session->Controls().Current()->byteRanges);
        // Both the running engine and the file on disk hold the new value before the session
        // closes.
        QVERIFY(LoadOwnOptions(path).byteRanges);
    }
    // The record passed here is unchanged, so the reopened session can only get the option back
    // from its own file.
    auto reopened = test::OpenSession(settings);
    QVERIFY(reopened->Controls().Current()->byteRanges);
    // The session is closed before the file is overwritten, so it cannot write the file again
    // after the damage.
    reopened.reset();
    QFile damaged(QString::fromStdString(path));
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The content starts with an invalid byte and an unclosed section header, even though it names
    // ByteRanges=1.
    damaged.write("\xff[Options\nByteRanges=1\n");
    damaged.close();
    // The loader gives the default for the whole file rather than picking the key out of the
    // damaged text.
    QVERIFY(!test::OpenSession(settings)->Controls().Current()->byteRanges);
}

void PreferencesFlowTest::receivePhoneAndArchiveOptionsAreKeptAndReachTheEngine() {
    test::BoxRecorder boxes;
    // The space in the folder name checks that paths with spaces survive the round trip.
    const QString inbox = sandbox_.Path() + QStringLiteral("/in box");
    QVERIFY(QDir().mkpath(inbox));
    // Answers every folder request from the Browse button with the inbox and any other kind with
    // an empty string, so no real dialog appears.
    SetFileChooserAnswer([&](const FileChoice& choice) {
        return choice.kind == FileChoice::Kind::Folder ? inbox : QString();
    });
    SettingsRecord settings = test::TestSettings();
    // German is used so the labels checked below prove the new controls are translated.
    settings.interfaceLanguage = UiLanguage::German;
    {
        auto session = test::OpenSession(settings);
        WithModal(Find<QPushButton>(session->Window(), "preferences"), [&](QWidget& preferences) {
            QCOMPARE(Find<QCheckBox>(preferences, "phonePages")->text(),
                     QStringLiteral("Seiten für Telefonbildschirme"));
            QCOMPARE(Find<QPushButton>(preferences, "browseReceiveFolder")->text(),
                     QStringLiteral("Durchsuchen..."));
            Click(preferences, "browseReceiveFolder");
            QCOMPARE(Find<QLineEdit>(preferences, "receiveFolder")->text(), inbox);
            // Filling the field through Browse counts as a pending change, just as typing does.
            QVERIFY(Find<QPushButton>(preferences, "apply")->isEnabled());
            Click(preferences, "phonePages");
            Click(preferences, "folderArchives");
            Click(preferences, "systemFileTypes");
            Click(preferences, "apply");
            // After Apply there is nothing left pending, so Apply is disabled again.
            QVERIFY(!Find<QPushButton>(preferences, "apply")->isEnabled());
            Click(preferences, "cancel");
        });
        auto published = session->Controls().Current();
        QCOMPARE(QString::fromStdString(published->receiveFolder), inbox);
        QVERIFY(published->phonePages && published->folderArchives);
        QVERIFY(published->systemFileTypes);
        // byteRanges was not touched here and stays off.
        QVERIFY(!published->byteRanges);
    }
    // Clears the chooser hook so later cases do not receive the inbox answer.
    SetFileChooserAnswer({});
    // Read after the session scope has ended, so the values come from the file alone.
    const OwnOptions saved = LoadOwnOptions(OwnOptionsPath());
    QCOMPARE(QString::fromStdString(saved.receiveFolder), inbox);
    QVERIFY(saved.phonePages && saved.folderArchives && saved.systemFileTypes);

    // An emptied box turns receiving off again.
    auto reopened = test::OpenSession(settings);
    QCOMPARE(QString::fromStdString(reopened->Controls().Current()->receiveFolder), inbox);
    WithModal(Find<QPushButton>(reopened->Window(), "preferences"), [&](QWidget& preferences) {
        Find<QLineEdit>(preferences, "receiveFolder")->clear();
        Click(preferences, "ok");
    });
    // Both the engine and the file lose the folder, which is how receiving is turned off.
    QVERIFY(reopened->Controls().Current()->receiveFolder.empty());
    QVERIFY(LoadOwnOptions(OwnOptionsPath()).receiveFolder.empty());
}

void PreferencesFlowTest::startRefusesAReceiveFolderThatCannotTakeFiles() {
    SettingsRecord settings = test::TestSettings();
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        // Before each language, the file is pointed at a folder under the sandbox that is never
        // created.
        QVERIFY(SaveOwnOptions({.receiveFolder = sandbox_.Path().toStdString() + "/gone"},
                               OwnOptionsPath()));
        settings.interfaceLanguage = language;
        // The recorder is made for each language, so its count covers only this session's boxes.
        test::BoxRecorder boxes;
        auto session = test::OpenSession(settings);
        session->Window().PressStart();
        // Exactly one box is shown, and it names the failing path.
        QCOMPARE(boxes.Boxes().size(), size_t{1});
        const QString title = language == UiLanguage::German
                                  ? QStringLiteral("Dateien können nicht empfangen werden")
                                  : QStringLiteral("Cannot receive files");
        QVERIFY(boxes.Saw(title));
        QVERIFY(boxes.Boxes().front().text.contains(QStringLiteral("/gone")));
        // The refusal stops the engine from starting at all.
        QVERIFY(!session->Engine().Running());
    }
    // Leaves empty own options for the cases that follow.
    QVERIFY(SaveOwnOptions({}, OwnOptionsPath()));
}

// OK while serving applies a typed receive folder only once it could take files: "~" is the home
// folder, a missing one is made on a Yes, anything else is refused with the reason and the
// dialog stays open.
void PreferencesFlowTest::aReceiveFolderTypedWhileServingIsCheckedAsStartChecksIt() {
    // HOME is pointed into the sandbox so that "~" expands to a folder the test controls. The old
    // value is kept for restoring at the end.
    const QString home = sandbox_.Path() + QStringLiteral("/home");
    QVERIFY(QDir().mkpath(home));
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    // An empty regular file, used as a target that exists but is not a folder.
    QFile file(sandbox_.Path() + QStringLiteral("/a file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // `answer` is what the recorder replies to any box. An empty `applied` means the folder was
    // refused, and an empty `boxSays` means no box is expected.
    struct Case {
        const char* description;
        UiLanguage language;
        QString typed;
        QMessageBox::StandardButton answer;
        QString applied;  // empty: refused, the dialog stays open
        QString boxSays;
    };
    // The cases cover tilde expansion, creating a missing folder on Yes, keeping it absent on No,
    // relative paths in both languages, and a plain file.
    const Case cases[] = {
        {"~ alone", UiLanguage::English, QStringLiteral("~"), QMessageBox::Ok, home, {}},
        {"~/ and a missing folder, made on a Yes", UiLanguage::English,
         QStringLiteral("~/from phone/new"), QMessageBox::Yes,
         home + QStringLiteral("/from phone/new"),
         QStringLiteral("does not exist:\n%1/from phone/new\n\nCreate it?").arg(home)},
        {"a missing folder, made on a Yes, in German", UiLanguage::German,
         sandbox_.Path() + QStringLiteral("/neu"), QMessageBox::Yes,
         sandbox_.Path() + QStringLiteral("/neu"), QStringLiteral("Anlegen?")},
        {"a missing folder, not made on a No",
         UiLanguage::English,
         sandbox_.Path() + QStringLiteral("/not made"),
         QMessageBox::No,
         {},
         QStringLiteral("Create it?")},
        {"a relative path",
         UiLanguage::English,
         QStringLiteral("inbox"),
         QMessageBox::Ok,
         {},
         QStringLiteral("must be given as a full path: inbox")},
        {"a relative path, in German",
         UiLanguage::German,
         QStringLiteral("inbox"),
         QMessageBox::Ok,
         {},
         QStringLiteral("als vollständiger Pfad angegeben werden: inbox")},
        {"a file",
         UiLanguage::English,
         file.fileName(),
         QMessageBox::Ok,
         {},
         QStringLiteral("as it is not a folder")},
    };
    for (const Case& c : cases) {
        const char* description = c.description;
        // Each case starts with receiving off, so a folder applied earlier cannot leak in.
        QVERIFY(SaveOwnOptions({}, OwnOptionsPath()));
        SettingsRecord settings = test::TestSettings(c.language);
        test::BoxRecorder boxes(c.answer);
        auto session = test::OpenSession(settings);
        MainWindow& window = session->Window();
        // The server is started before OK, so the check runs on the serving path, not at Start.
        window.PressStart();
        const auto port = session->Engine().WaitUntilListening(std::chrono::seconds(5));
        QVERIFY2(port.has_value(), description);
        bool stayedOpen = false;
        WithModal(Find<QPushButton>(window, "preferences"), [&](QWidget& preferences) {
            auto* field = Find<QLineEdit>(preferences, "receiveFolder");
            field->setText(c.typed);
            Click(preferences, "ok");
            // The dialog is still shown after OK only if OK refused the folder. Cancel then closes
            // it, otherwise WithModal would never return.
            stayedOpen = preferences.isVisible();
            if (stayedOpen) {
                Click(preferences, "cancel");
            }
        });
        QVERIFY2(stayedOpen == c.applied.isEmpty(), description);
        // A refused folder leaves both the published value and the file empty.
        QCOMPARE(QString::fromStdString(session->Controls().Current()->receiveFolder), c.applied);
        QCOMPARE(QString::fromStdString(LoadOwnOptions(OwnOptionsPath()).receiveFolder), c.applied);
        if (c.boxSays.isEmpty()) {
            QVERIFY2(boxes.Boxes().empty(), description);
        } else {
            QVERIFY2(!boxes.Boxes().empty(), description);
            QVERIFY2(boxes.Boxes().front().text.contains(c.boxSays),
                     qPrintable(boxes.Boxes().front().text));
        }
        if (c.answer == QMessageBox::No) {
            // On No, the typed folder must still not exist.
            QVERIFY2(!QDir(c.typed).exists(), description);
        }
        if (!c.applied.isEmpty()) {
            // The next upload goes into it.
            const std::string answer =
                test::Exchange(*port, "PUT /sent.txt HTTP/1.1\r\nContent-Length: 2\r\n\r\nhi");
            QVERIFY2(answer.starts_with("HTTP/1.1 201 Created\r\n"), answer.c_str());
            QVERIFY2(QFile::exists(c.applied + QStringLiteral("/sent.txt")), description);
            // Removes the upload, leaving the folder as it was found.
            QFile::remove(c.applied + QStringLiteral("/sent.txt"));
        }
        window.PressStop();
        // Stopping finishes asynchronously, so the check is retried until the engine reports it is
        // stopped.
        QTRY_VERIFY(!session->Engine().Running());
    }
    // A null value means HOME was unset before, which is different from set but empty, so it is
    // unset again.
    if (realHome.isNull()) {
        qunsetenv("HOME");
    } else {
        qputenv("HOME", realHome);
    }
    QVERIFY(SaveOwnOptions({}, OwnOptionsPath()));
}

void PreferencesFlowTest::theWindowSaysWhereReceivedFilesGoWhileServing() {
    // Long enough to be cut: the window must not grow for it.
    const QString inbox = sandbox_.Path() + "/" + QString(120, QLatin1Char('x'));
    // The 120-character folder name guarantees the label must be cut.
    QVERIFY(QDir().mkpath(inbox));
    SettingsRecord settings = test::TestSettings();
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        // Saved before the session opens, so serving starts with receiving already on.
        QVERIFY(SaveOwnOptions({.receiveFolder = inbox.toStdString()}, OwnOptionsPath()));
        settings.interfaceLanguage = language;
        test::BoxRecorder boxes;
        auto session = test::OpenSession(settings);
        MainWindow& window = session->Window();
        auto* receiving = window.findChild<ui::ElidedLabel*>("receiving");
        // The receiving line is shown only while serving.
        QVERIFY(receiving->isHidden());
        const int width = window.width();
        window.PressStart();
        QTRY_VERIFY(receiving->isVisible());
        const QString expected =
            (language == UiLanguage::German ? QStringLiteral("Empfange in ")
                                            : QStringLiteral("Receiving into ")) +
            inbox;
        // FullText and the tooltip keep the whole line while the visible text is cut, so the full
        // path stays readable on hover.
        QCOMPARE(receiving->FullText(), expected);
        QCOMPARE(receiving->toolTip(), expected);
        QVERIFY(receiving->text().contains(QChar(0x2026)));  // cut, with an ellipsis
        // The long path must not widen the window.
        QCOMPARE(window.width(), width);
        // Screenshots are saved only when LF_SCREENSHOT_DIR is set. The short wait lets pending
        // paint events run before grabbing.
        if (const QString shots = qEnvironmentVariable("LF_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QTest::qWait(100);
            window.grab().save(
                QStringLiteral("%1/main-window-receiving-%2.png")
                    .arg(shots, language == UiLanguage::German ? "german" : "english"));
        }
        // Turned off while serving: the line goes at once.
        WithModal(Find<QPushButton>(window, "preferences"), [&](QWidget& preferences) {
            Find<QLineEdit>(preferences, "receiveFolder")->clear();
            Click(preferences, "ok");
        });
        // Checked without retrying: the line must be hidden as soon as OK returns.
        QVERIFY(receiving->isHidden());
        window.PressStop();
        QTRY_VERIFY(!session->Engine().Running());
        // No box appears in the whole iteration, neither at Start nor when the folder is cleared.
        QVERIFY(boxes.Boxes().empty());
    }
    QVERIFY(SaveOwnOptions({}, OwnOptionsPath()));
}

void PreferencesFlowTest::loggingTurnedOnWhileRunningWritesNothingUntilRestart() {
    test::BoxRecorder boxes;
    const QString logPath = sandbox_.Path() + "/late.txt";
    SettingsRecord settings = test::TestSettings();
    settings.automaticLogging = 0;
    // A one-second interval with a known path, so a write would be easy to see within the wait
    // below.
    settings.logInterval = 1;
    settings.logFilePath = logPath.toStdString();
    {
        auto session = test::OpenSession(settings);
        WithModal(Find<QPushButton>(session->Window(), "preferences"), [&](QWidget& preferences) {
            WithModal(Find<QPushButton>(preferences, "loggingConfiguration"),
                      [&](QWidget& logging) {
                          Click(logging, "automaticLogging");
                          Click(logging, "ok");
                      });
            Click(preferences, "ok");
        });
        // The record shows logging on, which is what the restarted session will read.
        QCOMPARE(settings.automaticLogging, 1);
        ServeOneRequest(*session);
        QTRY_COMPARE(session->List().RowCount(), 1u);
        // The finished row is queued in the session's log.
        QTRY_VERIFY(!session->Log().Empty());
        QTest::qWait(2500);  // two intervals and more
        // Still queued and never released, however late the writer would have come.
        QVERIFY(!session->Log().FlushRequested());
        QVERIFY(!session->Log().Empty());
        QVERIFY(!QFile::exists(logPath));
    }
    // Whatever the first session wrote while closing is deleted, so a file appearing later comes
    // from the restarted session alone.
    QFile::remove(logPath);  // what the session wrote while ending
    auto restarted = test::OpenSession(settings);
    ServeOneRequest(*restarted);
    // After the restart, logging is on from the beginning and the row reaches the file within
    // three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(logPath), 3000);
}

void PreferencesFlowTest::intervalZeroWritesAlmostAtOnce() {
    test::BoxRecorder boxes;
    const QString logPath = sandbox_.Path() + "/zero.txt";
    SettingsRecord settings = test::TestSettings();
    settings.automaticLogging = 1;
    settings.logInterval = 0;
    settings.logFilePath = logPath.toStdString();
    auto session = test::OpenSession(settings);
    ServeOneRequest(*session);
    // Timing starts only after the request has been answered, so it measures the log writer alone.
    QElapsedTimer waited;
    waited.start();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(logPath) && QFile(logPath).size() > 0, 2000);
    // A period of a second would take up to a second and more; the shortest one takes the
    // writer's 100 ms poll and little else.
    QVERIFY2(waited.elapsed() < 700, qPrintable(QString::number(waited.elapsed())));
    // An interval of zero stays zero in the record and is not raised to some minimum.
    QCOMPARE(settings.logInterval, 0u);
}

// QTEST_MAIN creates the QApplication and runs every slot. The moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_MAIN(PreferencesFlowTest)
#include "preferences_flow_test.moc"
