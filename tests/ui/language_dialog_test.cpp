// The start-up language dialog: only its two buttons end it.

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/shell/language_dialog.h"

using namespace lf;
using namespace lf::ui;

class LanguageDialogTest : public QObject {
    Q_OBJECT
private slots:
    void onlyTheButtonsEndTheDialog();
};

// Each case runs the dialog modally. The zero-delay timer fires only once exec() has started its
// event loop. It tries Escape, F1 and close(), notes whether the dialog is still shown, then
// clicks one named button, which must accept the dialog and set Chosen.
void LanguageDialogTest::onlyTheButtonsEndTheDialog() {
    struct Case {
        const char* button;
        UiLanguage language;
    };
    for (const Case& c :
         {Case{"english", UiLanguage::English}, Case{"deutsch", UiLanguage::German}}) {
        LanguageDialog dialog;
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            QTest::keyClick(&dialog, Qt::Key_Escape);
            QTest::keyClick(&dialog, Qt::Key_F1);
            dialog.close();
            stayedOpen = dialog.isVisible();
            dialog.findChild<QPushButton*>(c.button)->click();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(stayedOpen);
        QCOMPARE(dialog.Chosen(), c.language);
    }
    LanguageDialog dialog;
    // A fresh dialog must make the English button the default, so Enter picks English.
    QVERIFY(dialog.findChild<QPushButton*>("english")->isDefault());
}

QTEST_MAIN(LanguageDialogTest)
#include "language_dialog_test.moc"
