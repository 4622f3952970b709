// The real desktop program ended by SIGTERM, SIGINT and SIGHUP closes as its Exit does: the
// settings file is written with the window's state and the queued log entries reach the file.
// The window's own Exit also works while the window is hidden.

#include <signal.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "app/settings_file.h"
#include "integration/loopback_client.h"
#include "support/install_sandbox.h"
#include "ui/session/desktop_session.h"
#include "ui/shell/desktop_shell.h"
#include "ui_test_support.h"

using namespace lf;

class QuitSignalsTest : public QObject {
    Q_OBJECT
private slots:
    void quitSignalsCloseAsExitDoes();
    void exitWorksWhileTheWindowIsHidden();
};

void QuitSignalsTest::quitSignalsCloseAsExitDoes() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        test::InstallSandbox sandbox;
        const test::ProgramCopy copy = test::PrepareProgramCopy(sandbox);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QString::fromStdString(copy.program),
                      {QStringLiteral("NoInstall"), QStringLiteral("English")});
        QVERIFY(program.waitForStarted(5000));
        std::string answer;
        for (int attempt = 0; attempt < 100 && answer.rfind("HTTP/", 0) != 0; ++attempt) {
            QTest::qWait(100);
            answer = test::Exchange(copy.port, "GET /quit-signal-probe HTTP/1.1\r\n\r\n", 3000);
        }
        QVERIFY2(answer.rfind("HTTP/1.1 404", 0) == 0, answer.c_str());
        QTest::qWait(300);  // the connection's entry is queued when its row finishes
        ::kill(static_cast<pid_t>(program.processId()), signal);
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        SettingsRecord saved;
        test::BoxRecorder boxes;
        ui::DesktopSettingsPrompts prompts;
        QCOMPARE(LoadSettings(saved, copy.settingsPath, prompts), SettingsLoadOutcome::Loaded);
        QVERIFY2(saved.windowRect.top != saved.windowRect.bottom, "the window's place is saved");
        QVERIFY2(test::ReadWholeFile(copy.logPath).find("/quit-signal-probe") != std::string::npos,
                 "the queued entry is written");
    }
}

void QuitSignalsTest::exitWorksWhileTheWindowIsHidden() {
    test::Sandbox sandbox;
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.minimizeOnClose = 1;
    int saves = 0;
    ui::SessionOptions options;
    options.saveSettings = [&saves] { ++saves; };
    ui::DesktopSession session(settings, std::move(options));
    ui::MainWindow& window = session.Window();
    window.show();
    QTRY_VERIFY(window.LayoutReady());
    window.hide();
    QSignalSpy closed(&window, &ui::MainWindow::closedForGood);
    window.Exit();
    window.Exit();  // a signal and the session's end may both come
    QCOMPARE(closed.count(), 1);
    QCOMPARE(saves, 1);
}

QTEST_MAIN(QuitSignalsTest)
#include "quit_signals_test.moc"
