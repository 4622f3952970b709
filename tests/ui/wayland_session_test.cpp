// The desktop program in a Wayland session (started by with_weston.sh under weston's headless
// back-end; elsewhere it skips): the window maps with its title, dialogs open and close,
// minimise and restore keep a way back, and the real program tells the compositor its title
// and desktop entry and ends cleanly.

#include <signal.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "app/desktop_entry.h"
#include "support/install_sandbox.h"
#include "ui/session/desktop_session.h"
#include "ui/shell/about_box.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

bool Exposed(QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed();
}

// Whether the compositor draws the window: it answers a new frame's callback only for a surface
// it shows, and Qt delivers an update requested after that frame only with the answer. An answer
// that comes late (a busy machine) makes Qt drop the window's exposure and the requested update
// with it, so a new frame is asked for while none is answered.
bool CompositorShows(QWidget& window) {
    class UpdateCounter : public QObject {
    public:
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::UpdateRequest) {
                ++updates;
            }
            return false;
        }
        int updates = 0;
    } counter;
    QWindow* handle = window.windowHandle();
    handle->installEventFilter(&counter);
    bool answered = false;
    for (int attempt = 0; attempt < 20 && !answered; ++attempt) {
        // To an unexposed window Qt may deliver the update at once, without a frame.
        if (handle->isExposed()) {
            window.repaint();
            handle->requestUpdate();
        }
        answered = QTest::qWaitFor([&counter] { return counter.updates > 0; }, 500);
    }
    handle->removeEventFilter(&counter);
    return answered;
}

}  // namespace

class WaylandSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowMapsWithItsTitleAndDialogsOpenAndClose();
    void minimiseAndRestoreKeepAWayBack();
    void storedPlaceStaysAndTheSizeIsRestored();
    void programNamesItsEntryAndEndsCleanly();

private:
    test::Sandbox sandbox_;
};

void WaylandSessionTest::initTestCase() {
    if (!QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        QSKIP("needs a Wayland compositor (with_weston.sh)");
    }
}

void WaylandSessionTest::windowMapsWithItsTitleAndDialogsOpenAndClose() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY_WITH_TIMEOUT(Exposed(&window), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window.LayoutReady(), 10000);
    QCOMPARE(window.windowHandle()->title(), QStringLiteral("Lanternfield Web Server 1.0"));

    // A window of its own: the about box.
    session->ShowAbout();
    AboutBox* about = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((about = window.findChild<AboutBox*>()) != nullptr && Exposed(about),
                             10000);
    about->close();
    QTRY_VERIFY_WITH_TIMEOUT(!session->AboutBoxOpen(), 10000);

    // A modal dialog run from the window: Preferences, closed by its Cancel.
    bool seen = false;
    QTimer::singleShot(0, this, [&seen] {
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr, 10000);
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QTRY_VERIFY_WITH_TIMEOUT(Exposed(dialog), 10000);
        seen = true;
        dialog->reject();
    });
    window.findChild<QAbstractButton*>(QStringLiteral("preferences"))->click();
    QVERIFY(seen);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 10000);
    QVERIFY(Exposed(&window));
}

// Wayland tells the program nothing of minimising and has no request that brings a minimised
// window back: the program's own restore (tray, menu) maps the window anew. The compositor draws
// a restored window, seen as its answer to a new frame; a window it keeps minimised gets none.
void WaylandSessionTest::minimiseAndRestoreKeepAWayBack() {
    struct Case {
        const char* description;
        bool tray;
    };
    const Case cases[] = {
        {"no tray: minimised by the compositor", false},
        {"a tray: hidden into it", true},
    };
    for (const Case& c : cases) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.trayIcon = 1;
        settings.hideWhenMinimized = 1;
        SessionOptions options;
        options.trayAvailable = [tray = c.tray] { return tray; };
        auto session = test::OpenSession(settings, std::move(options));
        MainWindow& window = session->Window();
        QTRY_VERIFY_WITH_TIMEOUT(window.LayoutReady() && Exposed(&window), 10000);
        QVERIFY2(CompositorShows(window), c.description);
        window.Minimise();
        QTest::qWait(500);  // well past the hiding delay
        QVERIFY2(window.Minimised(), c.description);
        QCOMPARE(window.isVisible(), !c.tray);
        window.Restore();
        QVERIFY2(!window.Minimised(), c.description);
        QTRY_VERIFY_WITH_TIMEOUT(Exposed(&window) && !window.isMinimized(), 10000);
        QVERIFY2(CompositorShows(window), c.description);
    }
}

// Wayland keeps a window's place from it: the window takes the stored size, and the place that
// an X11 session stored is not overwritten with a place the window cannot know.
void WaylandSessionTest::storedPlaceStaysAndTheSizeIsRestored() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.windowRect = {100, 120, 100 + 1000, 120 + 700};
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY_WITH_TIMEOUT(window.LayoutReady() && Exposed(&window), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry().width() == 1000, 10000);
    window.SaveSettingsNow();
    QCOMPARE(settings.windowRect.left, 100);
    QCOMPARE(settings.windowRect.top, 120);
    QCOMPARE(settings.windowRect.right - settings.windowRect.left, window.frameGeometry().width());
    QCOMPARE(settings.windowRect.bottom - settings.windowRect.top, window.frameGeometry().height());
}

// The real program, as the compositor hears it: the title and the desktop entry's name (which
// docks match to a launcher and icon), then a clean end on SIGTERM as at logout.
void WaylandSessionTest::programNamesItsEntryAndEndsCleanly() {
    test::InstallSandbox sandbox;
    const test::ProgramCopy copy = test::PrepareProgramCopy(sandbox);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(copy.program), {"NoInstall", "English"});
    QVERIFY(program.waitForStarted(10000));
    QString log;
    const QString title = QStringLiteral("set_title(\"Lanternfield Web Server 1.0\")");
    QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromUtf8(program.readAllStandardError()),
                              log.contains(title) || program.state() == QProcess::NotRunning),
                             30000);
    QVERIFY2(log.contains(title), qPrintable(log.right(2000)));
    const QString appId =
        QStringLiteral("set_app_id(\"%1\")").arg(QString::fromStdString(DesktopFileId(false)));
    QVERIFY2(log.contains(appId), qPrintable(log.right(2000)));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    log += QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(!log.contains(QStringLiteral("protocol error")), qPrintable(log.right(2000)));
}

QTEST_MAIN(WaylandSessionTest)
#include "wayland_session_test.moc"
