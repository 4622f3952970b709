// The real desktop program under a window manager, driven through the X server as a user's
// desktop drives it (started by tray_x11.sh with openbox; elsewhere it skips): the title, the
// window class the desktop entry names, the place, size and maximised state across restarts, and
// minimise and restore through the window manager with no tray on the desktop.

#include <signal.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include "app/desktop_entry.h"
#include "app/settings_file.h"
#include "support/install_sandbox.h"
#include "ui/shell/desktop_shell.h"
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

QString Describe(const Geometry& geometry, bool maximised = false) {
    return QString("%1,%2 %3x%4%5")
        .arg(geometry.x)
        .arg(geometry.y)
        .arg(geometry.width)
        .arg(geometry.height)
        .arg(maximised ? " maximised" : "");
}

QList<int> Figures(const QString& text, const QString& pattern) {
    const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
    QList<int> figures;
    for (int index = 1; index <= match.lastCapturedIndex(); ++index) {
        figures.append(match.captured(index).toInt());
    }
    return figures;
}

// The window's own place and size on the screen, without the frame.
Geometry ClientOf(const QString& window) {
    const QList<int> figures = Figures(Tool("xwininfo", {"-id", window}),
                                       "Absolute upper-left X:\\s+(-?\\d+)[\\s\\S]*"
                                       "Absolute upper-left Y:\\s+(-?\\d+)[\\s\\S]*"
                                       "Width:\\s+(\\d+)[\\s\\S]*Height:\\s+(\\d+)");
    return figures.size() == 4 ? Geometry{figures[0], figures[1], figures[2], figures[3]}
                               : Geometry{};
}

// The frame as the window manager keeps it: the window widened by the frame extents the window
// manager publishes.
Geometry FrameOf(const QString& window) {
    const Geometry client = ClientOf(window);
    // Left, right, top, bottom.
    const QList<int> extents = Figures(Tool("xprop", {"-id", window, "_NET_FRAME_EXTENTS"}),
                                       "= (\\d+), (\\d+), (\\d+), (\\d+)");
    if (extents.size() != 4) {
        return {};
    }
    return {client.x - extents[0], client.y - extents[2], client.width + extents[0] + extents[1],
            client.height + extents[2] + extents[3]};
}

bool Maximised(const QString& window) {
    const QString state = Tool("xprop", {"-id", window, "_NET_WM_STATE"});
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") &&
           state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Maximises or restores the window as its title bar's button does.
void SetMaximised(const QString& window, bool maximised) {
    Tool("wmctrl", {"-i", "-r", window, "-b",
                    QString(maximised ? "add" : "remove") + ",maximized_vert,maximized_horz"});
}

// What the program stored at its last close.
QString StoredPlacement(const test::ProgramCopy& copy) {
    SettingsRecord saved;
    test::BoxRecorder boxes;
    ui::DesktopSettingsPrompts prompts;
    LoadSettings(saved, copy.settingsPath, prompts);
    const WindowRect& rect = saved.windowRect;
    return Describe({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top},
                    saved.windowMaximized != 0);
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
    void placeSizeAndMaximisingSurviveRestarts();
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

// The stored rectangle is the frame the window manager drew; each start puts the frame back
// there at its size, and a window closed maximised comes back maximised over that rectangle.
void WindowManagerTest::placeSizeAndMaximisingSurviveRestarts() {
    test::InstallSandbox sandbox;
    const test::ProgramCopy copy = test::PrepareProgramCopy(sandbox);
    Geometry placed;
    {
        RunningCopy program(copy);
        const QString window = program.Window();
        QVERIFY(!window.isEmpty());
        const Geometry opened = FrameOf(window);
        const Geometry client = ClientOf(window);
        Tool("xdotool", {"windowsize", "--sync", window, QString::number(client.width + 40),
                         QString::number(client.height + 30)});
        Tool("xdotool", {"windowmove", "--sync", window, "70", "60"});
        QTest::qWait(300);
        placed = FrameOf(window);
        QCOMPARE(placed.width, opened.width + 40);
        QCOMPARE(placed.height, opened.height + 30);
        QVERIFY(program.Close());
    }
    QCOMPARE(StoredPlacement(copy), Describe(placed));
    // Starts 1 to 3 find the window as it was left and the third maximises it; starts 4 to 6
    // find it maximised and the sixth restores it to its rectangle.
    for (int start = 1; start <= 6; ++start) {
        const bool maximised = start > 3;
        RunningCopy program(copy);
        const QString window = program.Window();
        QVERIFY(!window.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(Maximised(window), maximised, 5000);
        if (!maximised) {
            const Geometry now = FrameOf(window);
            QVERIFY2(now == placed, qPrintable(QString("start %1: %2, was %3")
                                                   .arg(start)
                                                   .arg(Describe(now), Describe(placed))));
        }
        bool maximisedAtClose = maximised;
        if (start == 3 || start == 6) {
            maximisedAtClose = !maximised;
            SetMaximised(window, maximisedAtClose);
            QTRY_COMPARE_WITH_TIMEOUT(Maximised(window), maximisedAtClose, 5000);
            if (!maximisedAtClose) {
                QTRY_COMPARE_WITH_TIMEOUT(Describe(FrameOf(window)), Describe(placed), 5000);
            }
            QTest::qWait(300);  // the program hears of the change
        }
        QVERIFY(program.Close());
        QCOMPARE(StoredPlacement(copy), Describe(placed, maximisedAtClose));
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
