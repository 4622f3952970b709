// The agreement (accepted only once read to the end, closing declines), the about box (one at a
// time) and its version check against a loopback stand-in for the maker's host.

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

#include "support/version_host.h"
#include "ui/common/url_opener.h"
#include "ui/session/desktop_session.h"
#include "ui/shell/about_box.h"
#include "ui/shell/agreement_dialog.h"
#include "ui/shell/agreement_text.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

// Each slot builds its own dialog, box or session. The slots that follow links replace the page
// opener with a recorder and reset it to empty before comparing.
class ShellDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void agreementAcceptsOnlyOnceScrolledToTheEnd();
    void agreementClosedCountsAsDeclined();
    void agreementTextIsAnnouncedAtBothEnds();
    void aboutOpensOneBoxAtATime();
    void versionCheckShowsTheBoxForEachAnswer();
    void makerHostButtonOpensTheHomePage();
};

// In each language, Accept stays disabled until the scroll bar reaches its maximum. Each state is
// checked only after a tick of the dialog's scrollCheck timer.
void ShellDialogsTest::agreementAcceptsOnlyOnceScrolledToTheEnd() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        AgreementDialog dialog(language);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* text = dialog.findChild<QPlainTextEdit*>(QStringLiteral("agreementText"));
        auto* accept = dialog.findChild<QPushButton*>(QStringLiteral("accept"));
        QScrollBar* bar = text->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the text must need scrolling for this test");
        // Connected after the dialog's own check, so a tick counted here has been checked.
        QSignalSpy checks(dialog.findChild<QTimer*>(QStringLiteral("scrollCheck")),
                          &QTimer::timeout);
        QTRY_VERIFY(checks.count() >= 1);
        QVERIFY(!accept->isEnabled());
        // One step short of the maximum must still leave Accept disabled. Clearing the spy first
        // makes the awaited tick one that came after the move.
        bar->setValue(bar->maximum() - 1);  // the last line still hidden
        checks.clear();
        QTRY_VERIFY(checks.count() >= 1);
        QVERIFY(!accept->isEnabled());
        bar->setValue(bar->maximum());
        // Once the end is reached, a tick must enable Accept within one second.
        QTRY_VERIFY_WITH_TIMEOUT(accept->isEnabled(), 1000);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        accept->click();
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
}

// Both closing the window and clicking decline leave the dialog's result as Rejected.
void ShellDialogsTest::agreementClosedCountsAsDeclined() {
    AgreementDialog dialog(UiLanguage::English);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.close();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    AgreementDialog declined(UiLanguage::English);
    declined.show();
    declined.findChild<QPushButton*>(QStringLiteral("decline"))->click();
    QCOMPARE(declined.result(), int(QDialog::Rejected));
}

// In each language the text's first line starts with "*** " and its last ends with " ***", and it
// runs past 20 lines. The two languages' texts differ.
void ShellDialogsTest::agreementTextIsAnnouncedAtBothEnds() {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        const QStringList lines = AgreementText(language).split(QLatin1Char('\n'));
        QVERIFY(lines.first().startsWith(QStringLiteral("*** ")));
        QVERIFY(lines.last().endsWith(QStringLiteral(" ***")));
        QVERIFY(lines.size() > 20);
    }
    QVERIFY(AgreementText(UiLanguage::English) != AgreementText(UiLanguage::German));
}

// Two quick clicks on About still open one box. Closing it clears the session's flag, so the next
// click opens another.
void ShellDialogsTest::aboutOpensOneBoxAtATime() {
    test::Sandbox sandbox;
    SettingsRecord settings = test::TestSettings();
    SessionOptions options;
    options.saveSettings = [] {};
    DesktopSession session(settings, std::move(options));
    session.Window().show();
    auto* about = session.Window().findChild<QPushButton*>(QStringLiteral("about"));
    QVERIFY(!session.AboutBoxOpen());
    about->click();
    about->click();
    QVERIFY(session.AboutBoxOpen());
    QVERIFY(session.Window().AboutOpen());  // what greys the tray menu's About
    QList<AboutBox*> boxes = session.Window().findChildren<AboutBox*>();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("About Lanternfield Web Server 1.0"));
    boxes.first()->findChild<QPushButton*>(QStringLiteral("close"))->click();
    QTRY_VERIFY(!session.AboutBoxOpen());
    about->click();
    QVERIFY(session.AboutBoxOpen());
}

// Each case pairs the local version host's answer with the box expected. 200 says the version is
// current, 404 asks about a newer one, and a closed port reports an error. 301, 500 and a
// five-byte reply show no box at all.
void ShellDialogsTest::versionCheckShowsTheBoxForEachAnswer() {
    struct Case {
        const char* name;
        const char* answer;  // nullptr: nobody listens on the port
        QMessageBox::Icon icon;
        const char* title;  // nullptr: no box at all
        const char* text;
    };
    const Case cases[] = {
        {"200", "HTTP/1.1 200 OK\r\n\r\n", QMessageBox::Information, "Lanternfield Web Server",
         "You have the latest version of Lanternfield Web Server available at this time."},
        {"404", "HTTP/1.1 404 Not Found\r\n\r\n", QMessageBox::Question, "Version Notification",
         "There is a newer version of Lanternfield Web Server available.\n       Would you like "
         "to go to the description page?"},
        {"301", "HTTP/1.1 301 Moved Permanently\r\n\r\n", QMessageBox::NoIcon, nullptr, nullptr},
        {"500", "HTTP/1.1 500 Internal Server Error\r\n\r\n", QMessageBox::NoIcon, nullptr,
         nullptr},
        {"5 bytes", "HTTP/", QMessageBox::NoIcon, nullptr, nullptr},
        {"closed port", nullptr, QMessageBox::Critical, "Error",
         "There was an error connecting to the server:\n\n1. Make sure you are connected to the "
         "internet.\n2. If you have a software based firewall make sure this program is "
         "permitted to access the internet."},
    };
    QStringList opened;
    SetWebPageOpener([&opened](const QString& url) { opened << url; });
    // The optional lets each case build the host either from its answer text or in Closed mode.
    // The host lives only for that case.
    for (const Case& c : cases) {
        std::optional<test::VersionHost> host;
        if (c.answer != nullptr) {
            host.emplace(c.answer);
        } else {
            host.emplace(test::VersionHost::Mode::Closed);
        }
        // The recorder answers every box with Yes, so the 404 question goes on to call the page
        // opener.
        test::BoxRecorder boxes(QMessageBox::Yes);
        AboutBox box(UiLanguage::English);
        box.show();
        QSignalSpy done(&box, &AboutBox::versionCheckDone);
        box.findChild<QPushButton*>(QStringLiteral("checkVersion"))->click();
        QVERIFY2(done.wait(10000), c.name);
        // The override cursor must be gone once the check ends. The recorder also confirms no wait
        // cursor showed while a box was up.
        QVERIFY2(QApplication::overrideCursor() == nullptr, c.name);
        if (c.title == nullptr) {
            QVERIFY2(boxes.Boxes().empty(), c.name);
            continue;
        }
        QVERIFY2(boxes.Boxes().size() == 1, c.name);
        QVERIFY2(!boxes.WaitCursorSeen(), c.name);
        QCOMPARE(boxes.Boxes()[0].icon, c.icon);
        QCOMPARE(boxes.Boxes()[0].title, QString::fromUtf8(c.title));
        QCOMPARE(boxes.Boxes()[0].text, QString::fromUtf8(c.text));
    }
    // The opener is reset before the comparison, so a failing QCOMPARE, which returns early, does
    // not leave the recorder holding a reference to the local list.
    SetWebPageOpener({});
    // Only the 404's question, answered Yes, opens the description page.
    QCOMPARE(opened,
             QStringList{QStringLiteral("http://www.lanternfield.example/webserver/about/")});
}

// The German box titles itself in German and shows the host name on a button. Clicking it asks the
// opener for the home page.
void ShellDialogsTest::makerHostButtonOpensTheHomePage() {
    QStringList opened;
    SetWebPageOpener([&opened](const QString& url) { opened << url; });
    AboutBox box(UiLanguage::German);
    QCOMPARE(box.windowTitle(), QStringLiteral("Über Lanternfield Web Server 1.0"));
    auto* host = box.findChild<QPushButton*>(QStringLiteral("makerHost"));
    QCOMPARE(host->text(), QStringLiteral("www.lanternfield.example"));
    host->click();
    SetWebPageOpener({});
    QCOMPARE(opened, QStringList{QStringLiteral("http://www.lanternfield.example/")});
}

QTEST_MAIN(ShellDialogsTest)
#include "shell_dialogs_test.moc"
