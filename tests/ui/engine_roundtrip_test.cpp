// The desktop program with the real engine on a loopback port: a request made with curl becomes a
// row that ends "Done" with its response code; Terminate from the list ends a connection.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include <unistd.h>

#include "app/endpoints.h"
#include "integration/loopback_client.h"
#include "ui/common/connect_sound.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/text_window.h"
#include "ui/session/desktop_session.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

// Each test builds its own session; sandbox_ gives a directory for the served, logged and saved
// files.
class EngineRoundTripTest : public QObject {
    Q_OBJECT
private slots:
    void curlRequestBecomesAFinishedRow();
    void terminateFromTheMenuEndsTheConnection();
    void f1OpensTheHelpWindow();
    void blankSoundFileGivesTheFourTones();

private:
    std::unique_ptr<DesktopSession> Serve(SettingsRecord& settings, uint16_t& port);
    test::Sandbox sandbox_;
};

// Shows the main window, presses Start, and waits up to 5 seconds for the engine to listen; port
// is left 0 if it does not, and callers check for that.
std::unique_ptr<DesktopSession> EngineRoundTripTest::Serve(SettingsRecord& settings,
                                                           uint16_t& port) {
    SessionOptions options;
    // A 5-second request timeout keeps a silent client's connection open long enough for the
    // terminate test.
    options.seams.requestTimeout = std::chrono::milliseconds(5000);
    auto session = std::make_unique<DesktopSession>(settings, std::move(options));
    session->Window().show();
    session->Window().PressStart();
    auto listening = session->Engine().WaitUntilListening(std::chrono::seconds(5));
    port = listening.value_or(0);
    return session;
}

void EngineRoundTripTest::curlRequestBecomesAFinishedRow() {
    if (QStandardPaths::findExecutable("curl").isEmpty()) {
        QSKIP("curl is not installed");
    }
    // The recorder's boxes are checked empty at the end, so no message box may appear during the
    // request.
    test::BoxRecorder boxes;
    QFile page(sandbox_.Path() + "/hello.txt");
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("hello from the served folder\n");
    page.close();
    SettingsRecord settings = test::TestSettings();
    settings.servedFolder = sandbox_.Path().toStdString();
    // Automatic logging with an interval of 1 makes the log file appear within the 5-second wait
    // below.
    settings.automaticLogging = 1;
    settings.logInterval = 1;
    settings.logFilePath = (sandbox_.Path() + "/connections.log").toStdString();
    uint16_t port = 0;
    auto session = Serve(settings, port);
    QVERIFY(port != 0);

    QProcess curl;
    // -s keeps progress output off stdout so that it holds only the body; --max-time 10 ends curl
    // inside the 15-second wait.
    curl.start("curl", {"-s", "-A", "roundtrip-agent", "--max-time", "10",
                        QString("http://127.0.0.1:%1/hello.txt").arg(port)});
    QVERIFY(curl.waitForFinished(15000));
    QCOMPARE(curl.readAllStandardOutput(), QByteArray("hello from the served folder\n"));

    const ConnectionModel& model = session->Window().List()->Model();
    // The engine reports to the window asynchronously, so QTRY polls until the row appears and
    // reaches "Done".
    QTRY_COMPARE(model.rowCount(), 1);
    QTRY_COMPARE(std::string(model.RowAt(0).Cell(kColumnStatus)), std::string("Done"));
    // Only the first three characters are compared, so any text after the code does not matter.
    QCOMPARE(QString::fromStdString(std::string(model.RowAt(0).Cell(kColumnResponseCode))).left(3),
             QString("200"));
    QCOMPARE(std::string(model.RowAt(0).Cell(kColumnAddress)), std::string("127.0.0.1"));
    QCOMPARE(std::string(model.RowAt(0).Cell(kColumnUserAgent)), std::string("roundtrip-agent"));
    // Read through data() to check the value the view itself asks the model for.
    QCOMPARE(model.data(model.index(0, kColumnFileRequested)).toString(), QString("/hello.txt"));
    QVERIFY(boxes.Boxes().empty());

    // Automatic logging: the release clock releases the entry to the writer, which appends it.
    QFile log(QString::fromStdString(settings.logFilePath));
    QTRY_VERIFY_WITH_TIMEOUT(log.exists() && log.size() > 0, 5000);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    QVERIFY2(logged.contains("/hello.txt") && logged.contains("roundtrip-agent"),
             logged.constData());
}

void EngineRoundTripTest::terminateFromTheMenuEndsTheConnection() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    uint16_t port = 0;
    auto session = Serve(settings, port);
    QVERIFY(port != 0);
    // A client that connects and says nothing keeps its row "Connected".
    int client = test::ConnectLoopback(port);
    QVERIFY(client >= 0);
    ConnectionView* view = session->Window().List();
    // The row appears once the engine has accepted the loopback connection.
    QTRY_COMPARE(view->Model().rowCount(), 1);
    view->setCurrentIndex(view->Model().index(0, 0));
    std::unique_ptr<QMenu> menu(view->BuildContextMenu());
    QAction* terminate = test::Action(*menu, "terminate");
    QVERIFY(terminate && terminate->isEnabled());
    terminate->trigger();
    // The status may take up to 3 seconds to change after Terminate is triggered.
    QTRY_COMPARE_WITH_TIMEOUT(std::string(view->Model().RowAt(0).Cell(kColumnStatus)),
                              std::string("Terminated"), 3000);
    ::close(client);
}

void EngineRoundTripTest::f1OpensTheHelpWindow() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings(UiLanguage::German);
    SessionOptions options;
    DesktopSession session(settings, std::move(options));
    session.Window().show();
    // F1 is sent only once the window is active, so the key reaches it.
    QVERIFY(QTest::qWaitForWindowActive(&session.Window()));
    QTest::keyClick(&session.Window(), Qt::Key_F1);
    QTRY_VERIFY(session.Window().HelpWindow() != nullptr);
    TextWindow* help = session.Window().HelpWindow();
    QCOMPARE(help->windowTitle(), QString("Hilfe sein vorhandenes online"));
    auto* text = help->findChild<QWidget*>("text");
    QVERIFY(text);
    // The help text must contain the help page address that the program itself uses.
    QVERIFY(text->property("plainText").toString().contains(QString::fromStdString(HelpPageUrl())));
    const QString saved = sandbox_.Path() + "/help.txt";
    // SaveTo writes the help text to the file, which is then checked for a phrase from the German
    // help text.
    QVERIFY(help->SaveTo(saved));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Sie können on-line-Hilfe"));
    help->close();
}

void EngineRoundTripTest::blankSoundFileGivesTheFourTones() {
    ConnectSound sound;
    // A path of only whitespace counts as blank, so the tones are chosen.
    sound.Play(" \t");
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::Tones);
    sound.Play(sandbox_.Path() + "/missing.wav");
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::Tones);
    // 4 tones of 50 ms at 22050 samples a second, two bytes a sample.
    QByteArray samples = ConnectSound::ToneSamples(22050);
    // 50 ms at 22050 samples a second is 1102.5 samples, cut to 1102; 4 tones × 1102 × 2 bytes =
    // 8816 bytes.
    QCOMPARE(samples.size(), 4 * 1102 * 2);
}

QTEST_MAIN(EngineRoundTripTest)
#include "engine_roundtrip_test.moc"
