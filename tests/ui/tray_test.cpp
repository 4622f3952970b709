// The tray icon and the minimise and restore paths of the main window. Offscreen this checks the
// icon's lifecycle as the window keeps it; started by tray_x11.sh under Xvfb with a tray host
// (LF_TRAY_HOST=trayer) it also checks that the icon really shows in the host's panel, with a
// StatusNotifier watcher on a private session bus (LF_TRAY_HOST=sni) that the icon registers
// there with its tooltip and menu and that activating it works, and without one
// (LF_TRAY_HOST=none) that nothing breaks.

#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

#include "ui/main_window/tray_icon.h"
#include "ui/session/desktop_session.h"
#include "ui/session/tray_host_wait.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

QByteArray TrayHost() {
    return qgetenv("LF_TRAY_HOST");
}

// A figure of the tray host's panel as xwininfo reports it ("Width", "Absolute upper-left X").
int PanelFigure(const QString& name) {
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("panel")});
    info.waitForFinished(5000);
    const auto match = QRegularExpression(QRegularExpression::escape(name) + ":\\s+(-?\\d+)")
                           .match(QString::fromLocal8Bit(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The panel grows by an icon's width for every icon it holds.
int PanelWidth() {
    return PanelFigure(QStringLiteral("Width"));
}

// A real left click in the middle of the panel's first icon, through the X server.
void ClickPanel() {
    const int x = PanelFigure(QStringLiteral("Absolute upper-left X")) + PanelWidth() / 2;
    const int y = PanelFigure(QStringLiteral("Absolute upper-left Y")) +
                  PanelFigure(QStringLiteral("Height")) / 2;
    const QString script = QStringLiteral(
                               "import ctypes\n"
                               "x11 = ctypes.cdll.LoadLibrary('libX11.so.6')\n"
                               "xtst = ctypes.cdll.LoadLibrary('libXtst.so.6')\n"
                               "x11.XOpenDisplay.restype = ctypes.c_void_p\n"
                               "d = ctypes.c_void_p(x11.XOpenDisplay(None))\n"
                               "xtst.XTestFakeMotionEvent(d, -1, %1, %2, 0)\n"
                               "xtst.XTestFakeButtonEvent(d, 1, True, 0)\n"
                               "xtst.XTestFakeButtonEvent(d, 1, False, 0)\n"
                               "x11.XFlush(d)\n"
                               "x11.XCloseDisplay(d)\n")
                               .arg(x)
                               .arg(y);
    QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script});
}

constexpr int kIconWidth = 16;  // the smallest icon a panel gives room to

// Asks the StatusNotifier host (status_notifier_host.py) about the first item; its output lines.
QStringList AskHost(const QString& command) {
    return test::RunAnswering(qEnvironmentVariable("LF_SNI_HOST"), {command});
}

bool HostShowsAnItem() {
    return !AskHost(QStringLiteral("items")).isEmpty();
}

// The icon as the window keeps it and, with a real tray host, as the panel shows it.
void ExpectIcon(MainWindow& window, bool shown, const char* step) {
    QVERIFY2(window.Tray().Present() == shown, step);
    if (TrayHost() == "sni") {
        QTRY_VERIFY2_WITH_TIMEOUT(HostShowsAnItem() == shown, step, 10000);
    }
    if (TrayHost() == "trayer") {
        if (shown) {
            QTRY_VERIFY2_WITH_TIMEOUT(PanelWidth() >= kIconWidth, step, 5000);
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(PanelWidth() < kIconWidth, step, 5000);
        }
    }
}

// On a real X server the desktop is asked whether a tray exists; offscreen one is pretended.
std::unique_ptr<DesktopSession> Open(SettingsRecord& settings, StartFlags flags = {},
                                     std::function<bool()> trayAvailable = {}) {
    SessionOptions options;
    options.flags = flags;
    options.trayAvailable = trayAvailable;
    if (!trayAvailable && TrayHost().isEmpty()) {
        options.trayAvailable = [] { return true; };
    }
    return test::OpenSession(settings, std::move(options));
}

// With a tray host, the icon is clicked where the panel shows it.
void ClickIcon(MainWindow& window) {
    if (TrayHost() == "trayer") {
        // A click reaches the icon only once the panel has taken it in.
        QTRY_VERIFY_WITH_TIMEOUT(PanelWidth() >= kIconWidth, 5000);
        QSignalSpy activated(&window.Tray().Icon(), &QSystemTrayIcon::activated);
        ClickPanel();
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 5000);
        return;
    }
    if (TrayHost() == "sni") {
        QTRY_VERIFY_WITH_TIMEOUT(HostShowsAnItem(), 10000);
        QSignalSpy activated(&window.Tray().Icon(), &QSystemTrayIcon::activated);
        AskHost(QStringLiteral("activate"));
        QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 10000);
        return;
    }
    emit window.Tray().Icon().activated(QSystemTrayIcon::Trigger);
}

void SkipWithoutTray() {
    if (TrayHost() == "none") {
        QSKIP("needs a tray; withoutATrayTheWindowStaysInTheTaskbar covers this desktop");
    }
}

}  // namespace

class TrayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void iconFollowsTheOptions();
    void hideWhenMinimisedLeavesTheTaskbarUntilTheIconIsClicked();
    void aMaximisedWindowComesBackMaximised();
    void titleBarAndTaskbarGoThroughTheSameSteps();
    void menuTextsAndGreying();
    void statusNotifierHostShowsTheTooltipAndMenu();
    void clicksAndAboutWaitWhileTheAboutBoxIsOpen();
    void exitFromTheMenuEndsTheProgramDespiteMinimiseOnClose();
    void startMinimised();
    void withoutATrayTheWindowStaysInTheTaskbar();
    void theWindowFollowsATrayThatComesAndGoes();
    void startMinimisedWaitsForALateTrayHost();

private:
    test::Sandbox sandbox_;
};

void TrayTest::initTestCase() {
    if (TrayHost() == "trayer" || TrayHost() == "sni") {
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 5000);
    }
    if (TrayHost() == "trayer") {
        QVERIFY(PanelWidth() >= 0);
    } else if (TrayHost() == "none") {
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    }
}

void TrayTest::iconFollowsTheOptions() {
    struct Case {
        const char* description;
        uint8_t trayIcon;
        uint8_t onlyWhenMinimized;
        bool atOpening;
        bool whileMinimised;
        bool afterRestore;
    };
    const Case cases[] = {
        {"tray icon off", 0, 1, false, false, false},
        {"tray icon off, only-when-minimised off", 0, 0, false, false, false},
        {"only while minimised", 1, 1, false, true, false},
        {"always shown", 1, 0, true, true, true},
    };
    for (const Case& c : cases) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.trayIcon = c.trayIcon;
        settings.trayOnlyWhenMinimized = c.onlyWhenMinimized;
        auto session = Open(settings);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        ExpectIcon(window, c.atOpening, c.description);
        window.Minimise();
        QVERIFY2(window.Minimised(), c.description);
        ExpectIcon(window, c.whileMinimised, c.description);
        if (c.trayIcon != 0) {
            ClickIcon(window);
        } else {
            window.Restore();
        }
        QTRY_VERIFY2(!window.Minimised() && !window.isMinimized(), c.description);
        ExpectIcon(window, c.afterRestore, c.description);
    }
}

void TrayTest::hideWhenMinimisedLeavesTheTaskbarUntilTheIconIsClicked() {
    SkipWithoutTray();
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    settings.hideWhenMinimized = 1;
    auto session = Open(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY(window.LayoutReady());
    window.Minimise();
    QTRY_VERIFY(!window.isVisible());
    ExpectIcon(window, true, "hidden");
    ClickIcon(window);
    QVERIFY(window.isVisible());
    QVERIFY(!window.isMinimized());
    ExpectIcon(window, false, "restored");
}

void TrayTest::aMaximisedWindowComesBackMaximised() {
    SkipWithoutTray();
    if (TrayHost() == "trayer" || TrayHost() == "sni") {
        // Maximised is a state a window manager grants; beside a bare panel the X server's late
        // answers about it race with the restore. Offscreen runs the rule, the window-manager
        // run a maximised window across restarts.
        QSKIP("needs a window manager to hold a maximised state");
    }
    for (const bool fromMenu : {false, true}) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.trayIcon = 1;
        settings.hideWhenMinimized = 1;
        auto session = Open(settings);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        window.showMaximized();
        QTRY_VERIFY(window.isMaximized());
        window.Minimise();
        QTRY_VERIFY(!window.isVisible());
        if (fromMenu) {
            window.Tray().PrepareMenu();
            test::Action(window.Tray().Menu(), "trayRestore")->trigger();
        } else {
            ClickIcon(window);
        }
        QVERIFY(window.isVisible());
        // On a real X server the state the server reports back arrives later than our own.
        QTRY_VERIFY(window.isMaximized() && !window.isMinimized());
    }
}

void TrayTest::titleBarAndTaskbarGoThroughTheSameSteps() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    auto session = Open(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY(window.LayoutReady());
    // What the title bar's button and the taskbar do: the platform changes the state.
    window.setWindowState(Qt::WindowMinimized);
    QVERIFY(window.Minimised());
    ExpectIcon(window, true, "minimised from the title bar");
    window.setWindowState(Qt::WindowNoState);
    QVERIFY(!window.Minimised());
    ExpectIcon(window, false, "restored from the taskbar");
}

void TrayTest::menuTextsAndGreying() {
    struct Case {
        bool minimised;
        bool aboutOpen;
        bool about;
        bool restore;
        bool minimise;
    };
    const Case cases[] = {
        {false, false, true, false, true},
        {true, false, true, true, false},
        {false, true, false, false, true},
        {true, true, false, false, false},
    };
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings(language);
        settings.trayIcon = 1;
        auto session = Open(settings);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        bool aboutOpen = false;
        window.SetAboutOpenQuery([&aboutOpen] { return aboutOpen; });
        QMenu& menu = window.Tray().Menu();
        for (const Case& c : cases) {
            aboutOpen = c.aboutOpen;
            c.minimised ? window.Minimise() : window.Restore();
            window.Tray().PrepareMenu();
            QCOMPARE(test::Action(menu, "trayAbout")->isEnabled(), c.about);
            QCOMPARE(test::Action(menu, "trayRestore")->isEnabled(), c.restore);
            QCOMPARE(test::Action(menu, "trayMinimize")->isEnabled(), c.minimise);
            QVERIFY(test::Action(menu, "trayExit")->isEnabled());
        }
        const bool german = language == UiLanguage::German;
        QCOMPARE(test::Action(menu, "trayAbout")->text(), german ? "&Über" : "&About");
        QCOMPARE(test::Action(menu, "trayRestore")->text(),
                 german ? "&Wiederherstellung" : "&Restore");
        QCOMPARE(test::Action(menu, "trayMinimize")->text(), german ? "&Minimier" : "&Minimize");
        QCOMPARE(test::Action(menu, "trayExit")->text(), german ? "&Ende" : "&Exit");
        QCOMPARE(test::Action(menu, "trayShare")->text(), german ? "&Teilen" : "&Share");
        QCOMPARE(menu.actions().size(), 7);  // with the two separators
    }
}

// What a StatusNotifier host reads from the item: the tooltip and the menu as the window keeps it.
void TrayTest::statusNotifierHostShowsTheTooltipAndMenu() {
    if (TrayHost() != "sni") {
        QSKIP("needs a StatusNotifier host");
    }
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings(language);
        settings.trayIcon = 1;
        settings.trayOnlyWhenMinimized = 0;
        auto session = Open(settings);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        ExpectIcon(window, true, "always shown");
        QCOMPARE(AskHost(QStringLiteral("tooltip")), QStringList{"Lanternfield Web Server"});
        // The menu's mnemonics go over the bus with an underscore; "label|enabled".
        const QStringList english{"_About|1",    "_Share|1", "-",      "_Restore|0",
                                  "_Minimize|1", "-",        "_Exit|1"};
        const QStringList german{"_Über|1",     "_Teilen|1", "-",      "_Wiederherstellung|0",
                                 "_Minimier|1", "-",         "_Ende|1"};
        QCOMPARE(AskHost(QStringLiteral("menu")),
                 language == UiLanguage::German ? german : english);
        // A click on the icon after the host showed the menu still restores.
        window.Minimise();
        ClickIcon(window);
        QTRY_VERIFY(!window.Minimised());
        window.Exit();
        ExpectIcon(window, false, "removed at exit");
    }
}

void TrayTest::clicksAndAboutWaitWhileTheAboutBoxIsOpen() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    auto session = Open(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY(window.LayoutReady());
    bool aboutOpen = true;
    window.SetAboutOpenQuery([&aboutOpen] { return aboutOpen; });
    QSignalSpy about(&window, &MainWindow::aboutRequested);
    window.Minimise();
    ClickIcon(window);
    QVERIFY(window.Minimised());
    test::Action(window.Tray().Menu(), "trayAbout")->trigger();
    QCOMPARE(about.count(), 0);

    aboutOpen = false;
    test::Action(window.Tray().Menu(), "trayAbout")->trigger();
    QCOMPARE(about.count(), 1);
    ClickIcon(window);
    QVERIFY(!window.Minimised());
}

void TrayTest::exitFromTheMenuEndsTheProgramDespiteMinimiseOnClose() {
    SkipWithoutTray();
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    settings.trayOnlyWhenMinimized = 0;
    settings.minimizeOnClose = 1;
    auto session = Open(settings);
    MainWindow& window = session->Window();
    QTRY_VERIFY(window.LayoutReady());
    QSignalSpy closed(&window, &MainWindow::closedForGood);
    window.close();
    QVERIFY(window.Minimised());
    QCOMPARE(closed.count(), 0);
    ExpectIcon(window, true, "minimised instead of closed");
    test::Action(window.Tray().Menu(), "trayExit")->trigger();
    QCOMPARE(closed.count(), 1);
    ExpectIcon(window, false, "removed before the program ends");
}

void TrayTest::startMinimised() {
    for (const bool fromCommandLine : {false, true}) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.trayIcon = 1;
        settings.startMinimized = fromCommandLine ? 0 : 1;
        StartFlags flags;
        flags.startMinimized = fromCommandLine;
        auto session = Open(settings, flags);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        QVERIFY(window.Minimised());
        ExpectIcon(window, true, "started minimised");
    }
}

void TrayTest::withoutATrayTheWindowStaysInTheTaskbar() {
    // Under Xvfb without a tray host the desktop itself says there is none.
    std::function<bool()> noTray;
    if (TrayHost() != "none") {
        noTray = [] { return false; };
    }
    struct Case {
        const char* description;
        bool startMinimised;
        std::function<void(MainWindow&)> minimise;
    };
    const Case cases[] = {
        {"minimise", false, [](MainWindow& window) { window.Minimise(); }},
        {"title bar", false,
         [](MainWindow& window) { window.setWindowState(Qt::WindowMinimized); }},
        {"Escape", false, [](MainWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"close box", false, [](MainWindow& window) { window.close(); }},
        {"start minimised", true, [](MainWindow&) {}},
    };
    for (const Case& c : cases) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.trayIcon = 1;
        settings.hideWhenMinimized = 1;
        settings.minimizeOnEscape = 1;
        settings.minimizeOnClose = 1;
        settings.startMinimized = c.startMinimised ? 1 : 0;
        auto session = Open(settings, {}, noTray);
        MainWindow& window = session->Window();
        QTRY_VERIFY(window.LayoutReady());
        QSignalSpy closed(&window, &MainWindow::closedForGood);
        c.minimise(window);
        QTest::qWait(200);  // well past the hiding delay
        if (closed.count() == 1) {
            // No tray menu to exit from: the close box closes.
            QCOMPARE(QString(c.description), QString("close box"));
            continue;
        }
        QVERIFY2(window.isVisible(), c.description);  // its taskbar button brings it back
        QVERIFY2(window.isMinimized(), c.description);
        window.Restore();
        QVERIFY2(window.isVisible() && !window.isMinimized(), c.description);
    }
}

void TrayTest::theWindowFollowsATrayThatComesAndGoes() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    settings.hideWhenMinimized = 1;
    bool tray = false;
    auto session = Open(settings, {}, [&tray] { return tray; });
    MainWindow& window = session->Window();
    QTRY_VERIFY(window.LayoutReady());
    window.Minimise();
    QTest::qWait(200);
    QVERIFY(window.isVisible());
    tray = true;  // a panel with a tray starts
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 3000);
    tray = false;  // and goes away again: the window comes back to the taskbar, minimised
    QTRY_VERIFY_WITH_TIMEOUT(window.isVisible(), 3000);
    QVERIFY(window.isMinimized());
    QVERIFY(window.Minimised());
    window.Restore();
    QVERIFY(window.isVisible() && !window.isMinimized());
}

// Started by tray_x11.sh with a StatusNotifier host that registers a second after the program
// first asks for it (sni-late) or never (sni-never); nothing may have asked this process before.
void TrayTest::startMinimisedWaitsForALateTrayHost() {
    const bool late = TrayHost() == "sni-late";
    if (!late && TrayHost() != "sni-never") {
        QSKIP("needs a StatusNotifier host that registers late or never (tray_x11.sh sni-late)");
    }
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 1;
    settings.hideWhenMinimized = 1;
    settings.startMinimized = 1;
    QElapsedTimer opening;
    opening.start();
    auto session = Open(settings);
    const qint64 openedAfterMs = opening.elapsed();
    MainWindow& window = session->Window();
    QTRY_VERIFY_WITH_TIMEOUT(window.LayoutReady(), 10000);
    QVERIFY(window.Minimised());
    if (late) {
        // The host came within the wait: the window leaves the taskbar and the icon is in the
        // tray; the opening waited for it.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 10000);
        QVERIFY(window.Tray().Available());
        QTRY_VERIFY_WITH_TIMEOUT(HostShowsAnItem(), 10000);
        QVERIFY2(openedAfterMs >= 900, qPrintable(QString::number(openedAfterMs)));
        return;
    }
    // No host within the wait: the window stays in the taskbar, minimised, its way back.
    QVERIFY2(openedAfterMs >= kTrayHostWait.count() - 100,
             qPrintable(QString::number(openedAfterMs)));
    QTest::qWait(500);  // well past the hiding delay
    QVERIFY(!window.Tray().Available());
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
}

QTEST_MAIN(TrayTest)
#include "tray_test.moc"
