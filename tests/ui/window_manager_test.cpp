// The real desktop program under a window manager, driven through the X server as a user's
// desktop drives it (started by tray_x11.sh with openbox; elsewhere it skips): the title, the
// window class the desktop entry names, the place and size across three restarts, and minimise
// and restore through the window manager with no tray on the desktop.

#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "app/desktop_entry.h"
#include "support/install_sandbox.h"
#include "ui_test_support.h"

using namespace lf;

namespace {

// Runs an X tool and gives its standard output.
QString Tool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    tool.start(program, arguments);
    tool.waitForFinished(10000);
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
};

Geometry GeometryOf(const QString& window) {
    const QString shell = Tool("xdotool", {"getwindowgeometry", "--shell", window});
    auto figure = [&shell](const char* name) {
        return QRegularExpression(QString("%1=(-?\\d+)").arg(name))
            .match(shell)
            .captured(1)
            .toInt();
    };
    return {figure("X"), figure("Y"), figure("WIDTH"), figure("HEIGHT")};
}

// "Normal" or "Iconic" as the window manager keeps it; empty for a withdrawn window.
QString WmState(const QString& window) {
    return QRegularExpression("window state: (\\w+)")
        .match(Tool("xprop", {"-id", window, "WM_STATE"}))
        .captured(1);
}

class RunningCopy {
public:
    explicit RunningCopy(const test::ProgramCopy& copy) {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start(QString::fromStdString(copy.program), {"NoInstall", "English"});
    }
    ~RunningCopy() { Close(); }

    // The main window's id, once the window manager shows it.
    QString Window() {
        for (int attempt = 0; attempt < 300; ++attempt) {
            const QString found = Tool("xdotool", {"search", "--onlyvisible", "--pid",
                                                   QString::number(process_.processId()), "--name",
                                                   "^Lanternfield Web Server 1\\.0$"});
            if (!found.isEmpty()) {
                QTest::qWait(500);  // the placement is restored 10 ms after the window opens
                return found.split('\n').first();
            }
            QTest::qWait(100);
        }
        return {};
    }
    // Closes as logout does; the program saves its settings.
    bool Close() {
        if (process_.state() == QProcess::NotRunning) {
            return true;
        }
        ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
        return process_.waitForFinished(10000) && process_.exitCode() == 0;
    }

private:
    QProcess process_;
};

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void titleAndClassAreWhatTheDesktopEntryNames();
    void placeAndSizeSurviveThreeRestarts();
    void minimiseAndRestoreThroughTheWindowManagerWithoutATray();
};

void WindowManagerTest::init() {
    if (qgetenv("LF_WINDOW_MANAGER").isEmpty()) {
        QSKIP("needs a window manager: run through tray_x11.sh openbox");
    }
}

void WindowManagerTest::titleAndClassAreWhatTheDesktopEntryNames() {
    test::InstallSandbox sandbox;
    RunningCopy program(test::PrepareProgramCopy(sandbox));
    const QString window = program.Window();
    QVERIFY(!window.isEmpty());
    QCOMPARE(Tool("xdotool", {"getwindowname", window}), QString("Lanternfield Web Server 1.0"));
    // WM_CLASS holds the instance and the class; docks match the class to StartupWMClass.
    const QString wmClass = Tool("xprop", {"-id", window, "WM_CLASS"});
    QVERIFY2(
        wmClass.endsWith(
            QString(", \"%1\"").arg(QString::fromUtf8(kWindowClass.data(), kWindowClass.size()))),
        qPrintable(wmClass));
    QVERIFY(program.Close());
}

void WindowManagerTest::placeAndSizeSurviveThreeRestarts() {
    test::InstallSandbox sandbox;
    const test::ProgramCopy copy = test::PrepareProgramCopy(sandbox);
    Geometry placed;
    {
        RunningCopy program(copy);
        const QString window = program.Window();
        QVERIFY(!window.isEmpty());
        const Geometry opened = GeometryOf(window);
        Tool("xdotool", {"windowsize", "--sync", window, QString::number(opened.width + 40),
                         QString::number(opened.height + 30)});
        Tool("xdotool", {"windowmove", "--sync", window, "70", "60"});
        QTest::qWait(300);
        placed = GeometryOf(window);
        QCOMPARE(placed.width, opened.width + 40);
        QCOMPARE(placed.height, opened.height + 30);
        QVERIFY(program.Close());
    }
    for (int restart = 1; restart <= 3; ++restart) {
        RunningCopy program(copy);
        const QString window = program.Window();
        QVERIFY(!window.isEmpty());
        const Geometry now = GeometryOf(window);
        // Known fault: under a reparenting window manager the stored frame rectangle is read with
        // a wrong top margin at close, and restored before the frame exists, so the place drifts.
        QEXPECT_FAIL("", "the window's place and size drift under a window manager", Abort);
        QVERIFY2(now == placed, qPrintable(QString("restart %1: %2,%3 %4x%5, was %6,%7 %8x%9")
                                               .arg(restart)
                                               .arg(now.x)
                                               .arg(now.y)
                                               .arg(now.width)
                                               .arg(now.height)
                                               .arg(placed.x)
                                               .arg(placed.y)
                                               .arg(placed.width)
                                               .arg(placed.height)));
        QVERIFY(program.Close());
    }
}

// Hiding when minimised is asked for, but the desktop has no tray: the window manager keeps the
// window iconic (its taskbar button stays), and activating it brings it back.
void WindowManagerTest::minimiseAndRestoreThroughTheWindowManagerWithoutATray() {
    test::InstallSandbox sandbox;
    RunningCopy program(test::PrepareProgramCopy(sandbox, [](SettingsRecord& settings) {
        settings.trayIcon = 1;
        settings.hideWhenMinimized = 1;
    }));
    const QString window = program.Window();
    QVERIFY(!window.isEmpty());
    QCOMPARE(WmState(window), QString("Normal"));
    Tool("xdotool", {"windowminimize", "--sync", window});
    QTRY_COMPARE_WITH_TIMEOUT(WmState(window), QString("Iconic"), 5000);
    QTest::qWait(500);  // well past the hiding delay: still iconic, not withdrawn
    QCOMPARE(WmState(window), QString("Iconic"));
    Tool("xdotool", {"windowactivate", "--sync", window});
    QTRY_COMPARE_WITH_TIMEOUT(WmState(window), QString("Normal"), 5000);
    QVERIFY(program.Close());
}

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
