// The main window driving the real engine on loopback: Start and Stop, the bind failure, closing
// and reopening, the minimise settings, the first-run notice and the two languages.

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <set>

#include "platform/socket.h"
#include "ui/common/texts.h"
#include "ui/main_window/connection_view.h"
#include "ui/session/desktop_session.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

// Owns the session, so the window lives exactly as long as the Opened value; Find looks up a child
// of the window by object name and yields null when nothing matches.
struct Opened {
    std::unique_ptr<DesktopSession> session;
    MainWindow& window() { return session->Window(); }
    template <typename T>
    T* Find(const char* name) {
        return session->Window().findChild<T*>(QString::fromLatin1(name));
    }
};

// Tray availability is fixed by the argument, and saveSettings only counts calls when a counter is
// given. Callers read their own SettingsRecord after closing, so they rely on the session writing
// into the record passed here. The window is shown before returning.
Opened Open(SettingsRecord& settings, StartFlags flags = {}, int* saves = nullptr,
            bool trayAvailable = false) {
    SessionOptions options;
    options.flags = flags;
    options.trayAvailable = [trayAvailable] { return trayAvailable; };
    options.saveSettings = [saves] {
        if (saves != nullptr) {
            ++*saves;
        }
    };
    Opened opened{std::make_unique<DesktopSession>(settings, std::move(options))};
    opened.window().show();
    return opened;
}

// Takes every non-empty button text, every label text and every group-box title into a set, so
// repeats count once; labels are taken even when empty, which is why the German check later drops
// the empty string.
std::set<QString> TextsOf(const QWidget& window) {
    std::set<QString> found;
    for (auto* button : window.findChildren<QAbstractButton*>()) {
        if (!button->text().isEmpty()) {
            found.insert(button->text());
        }
    }
    for (auto* label : window.findChildren<QLabel*>()) {
        found.insert(label->text());
    }
    for (auto* group : window.findChildren<QGroupBox*>()) {
        found.insert(group->title());
    }
    return found;
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void startTwiceStartsOneListener();
    void busyPortShowsTheBindMessageThenFocusesThePort();
    void stopGivesTheControlsBack();
    void portsThatCannotBeListenedOnAreRefusedAtStart();
    void interfaceListIsFilledOnAWorker();
    void closingWhileMaximisedReopensMaximisedAtTheStoredRectangle();
    void closingStoresTheControlsAndTheListLayout();
    void escapeAndCloseFollowTheMinimiseSettings();
    void importantNoticeOnTheFirstStartOnly();
    void everyTextFollowsTheLanguage();
    void autoClearHidesTheClearButton();

private:
    test::Sandbox sandbox_;
};

// Two presses before the engine reports listening check that a second Start while the first is
// still starting adds no listener; a failed wait shows as an optional without a value.
void MainWindowTest::startTwiceStartsOneListener() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    Opened opened = Open(settings);
    opened.window().PressStart();
    opened.window().PressStart();
    auto port = opened.session->Engine().WaitUntilListening(std::chrono::seconds(5));
    QVERIFY(port.has_value());
    // Polled while events run, because the button follows the engine's state rather than the
    // press.
    QTRY_VERIFY(!opened.Find<QPushButton>("start")->isEnabled());
    QCOMPARE(opened.session->Engine().ListenersStarted(), 1u);
    opened.window().PressStart();
    // Start makes its listener before it returns, so a second one would be counted by now.
    QCOMPARE(opened.session->Engine().ListenersStarted(), 1u);
    QVERIFY(boxes.Boxes().empty());  // a second listener would have failed to bind
    // The same port a second time shows the first listener is still the one serving.
    QCOMPARE(opened.session->Engine().WaitUntilListening(std::chrono::seconds(1)), port);
}

// Binding port 0 lets the system pick a free port, and storing that port makes the window's Start
// collide with it. Focus is put on Help first, so the port field gaining focus shows the window
// moved it there after the error box.
void MainWindowTest::busyPortShowsTheBindMessageThenFocusesThePort() {
    platform::ListeningSocket busy = platform::OpenListeningSocket(kLoopback, 0, 4);
    QVERIFY(busy.failure == platform::ListenFailure::None);
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.port = busy.port;
    Opened opened = Open(settings);
    QVERIFY(QTest::qWaitForWindowActive(&opened.window()));
    opened.Find<QPushButton>("help")->setFocus();

    opened.window().PressStart();
    QTRY_VERIFY(boxes.Saw("Unable to bind socket"));
    QCOMPARE(boxes.Boxes().front().icon, QMessageBox::Critical);
    auto* port = opened.Find<QLineEdit>("port");
    QTRY_VERIFY(port->hasFocus());
    // The whole port text is selected, so the user can type a new port straight over it.
    QCOMPARE(port->selectedText(), QString::number(busy.port));
    QTRY_VERIFY(opened.Find<QPushButton>("start")->isEnabled());
    QVERIFY(!opened.Find<QPushButton>("stop")->isEnabled());
    // Closed only at the end, so the port stays taken for every check above.
    busy.socket.Close();
}

// For each language, every typed text outside 1 to 65535 must be refused before any listener
// starts, with exactly one box whose title and first sentence are in that language; the field
// keeps what was typed. Closing stores the field only when it fits 0 to 65535. So "0" is stored as
// 0, while "65536", "99999" and an empty field leave 8080.
void MainWindowTest::portsThatCannotBeListenedOnAreRefusedAtStart() {
    struct Case {
        const char* typed;
        uint16_t stored;  // after closing, the stored port having been 8080
    };
    const Case cases[] = {{"0", 0}, {"65536", 8080}, {"99999", 8080}, {"", 8080}};
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        for (const Case& c : cases) {
            test::BoxRecorder boxes;
            SettingsRecord settings = test::TestSettings(language);
            settings.port = 8080;
            {
                Opened opened = Open(settings);
                auto* port = opened.Find<QLineEdit>("port");
                port->setText(c.typed);
                opened.window().PressStart();
                QCOMPARE(opened.session->Engine().ListenersStarted(), 0u);
                QCOMPARE(boxes.Boxes().size(), size_t{1});
                const bool german = language == UiLanguage::German;
                QCOMPARE(boxes.Boxes()[0].title, german ? "Ungültiger Port" : "Invalid port");
                QVERIFY(boxes.Boxes()[0].text.startsWith(
                    german ? "Der Port muss eine Zahl von 1 bis 65535 sein."
                           : "The port must be a number from 1 to 65535."));
                QCOMPARE(port->text(), QString(c.typed));
                QVERIFY(opened.Find<QPushButton>("start")->isEnabled());
                opened.window().close();
            }
            QCOMPARE(settings.port, c.stored);
        }
    }
}

// The combo box shows the stored interface at once, while the machine's addresses are looked up.
// Refresh disables itself and the combo box until a new lookup ends, and the stored address stays
// selected throughout.
void MainWindowTest::interfaceListIsFilledOnAWorker() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    Opened opened = Open(settings);
    auto* interface = opened.Find<QComboBox>("interface");
    auto* refresh = opened.Find<QPushButton>("refreshList");
    // While the machine's addresses are looked up the stored interface is already selected.
    QCOMPARE(interface->currentText(), QString("127.0.0.1"));
    QTRY_VERIFY(!opened.window().InterfaceLookUpRunning());
    QVERIFY(refresh->isEnabled() && interface->isEnabled());
    // Item 0 is an empty entry placed ahead of the found addresses.
    QCOMPARE(interface->itemText(0), QString());
    QCOMPARE(interface->currentText(), QString("127.0.0.1"));

    refresh->click();
    QVERIFY(opened.window().InterfaceLookUpRunning());
    QVERIFY(!refresh->isEnabled() && !interface->isEnabled());
    QTRY_VERIFY(!opened.window().InterfaceLookUpRunning());
    QVERIFY(refresh->isEnabled() && interface->isEnabled());
    QCOMPARE(interface->currentText(), QString("127.0.0.1"));
    // The published controls still name the same interface, so a refresh does not change what the
    // engine binds to.
    QCOMPARE(opened.session->Controls().Current()->localInterface, std::string("127.0.0.1"));
}

// While running, Start, the port and Refresh are disabled but the folder field stays editable;
// Stop reverses that and raises no message box.
void MainWindowTest::stopGivesTheControlsBack() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    Opened opened = Open(settings);
    auto* start = opened.Find<QPushButton>("start");
    auto* stop = opened.Find<QPushButton>("stop");
    auto* port = opened.Find<QLineEdit>("port");
    auto* refresh = opened.Find<QPushButton>("refreshList");
    opened.window().PressStart();
    QTRY_VERIFY(stop->isEnabled());
    QVERIFY(!start->isEnabled() && !port->isEnabled() && !refresh->isEnabled());
    QVERIFY(opened.Find<QLineEdit>("folder")->isEnabled());

    opened.window().PressStop();
    QTRY_VERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled() && port->isEnabled() && refresh->isEnabled());
    QVERIFY(!opened.session->Engine().Running());
    QVERIFY(boxes.Boxes().empty());
}

// The normal geometry is moved and grown first, so it differs from what the window would pick by
// itself. Closing while maximised must save once, set the maximised flag and store the normal
// state's frame as left, top, right and bottom. Width is therefore right minus left. Reopening
// from those settings must come back maximised with the same normal client geometry.
void MainWindowTest::closingWhileMaximisedReopensMaximisedAtTheStoredRectangle() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    int saves = 0;
    QRect normal, normalFrame;
    {
        Opened opened = Open(settings, {}, &saves);
        QTRY_VERIFY(opened.window().LayoutReady());
        opened.window().setGeometry(60, 70, opened.window().width() + 40,
                                    opened.window().height() + 30);
        normal = opened.window().geometry();
        normalFrame = opened.window().frameGeometry();
        opened.window().showMaximized();
        QTRY_VERIFY(opened.window().isMaximized());
        // closedForGood counts real closes, as opposed to closes that only minimise.
        QSignalSpy closed(&opened.window(), &MainWindow::closedForGood);
        opened.window().close();
        QCOMPARE(closed.count(), 1);
    }
    QCOMPARE(saves, 1);
    QCOMPARE(settings.windowMaximized, 1u);
    // The stored rectangle is the frame geometry, while normalGeometry on reopening is the client
    // area; the two differ by the window border.
    QCOMPARE(settings.windowRect.left, normalFrame.left());
    QCOMPARE(settings.windowRect.top, normalFrame.top());
    QCOMPARE(settings.windowRect.right - settings.windowRect.left, normalFrame.width());
    QCOMPARE(settings.windowRect.bottom - settings.windowRect.top, normalFrame.height());

    Opened reopened = Open(settings);
    QTRY_VERIFY(reopened.window().LayoutReady());
    QTRY_VERIFY(reopened.window().isMaximized());
    QCOMPARE(reopened.window().normalGeometry(), normal);
    reopened.window().showNormal();
    QTRY_COMPARE(reopened.window().geometry(), normal);
}

// The order and widths are given for all ten columns; the order's first entry and the widths' last
// entry are checked after closing and again after reopening. The served folder is set before
// opening and must come through unchanged.
void MainWindowTest::closingStoresTheControlsAndTheListLayout() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    settings.servedFolder = "/srv/www";
    {
        Opened opened = Open(settings);
        QTRY_VERIFY(opened.window().LayoutReady());
        opened.Find<QCheckBox>("noFolderContents")->setChecked(true);
        opened.Find<QCheckBox>("noPathHacking")->setChecked(false);
        opened.Find<QCheckBox>("connectSound")->setChecked(true);
        opened.Find<QLineEdit>("port")->setText("8080");
        ConnectionView* list = opened.window().List();
        list->ApplyColumnOrder({2, 0, 1, 3, 4, 5, 6, 7, 8, 9});
        list->ApplyColumnWidths({150, 160, 170, 180, 190, 200, 210, 220, 230, 240});
        list->SetHorizontalScrollPosition(120);
        // The engine reads the controls as they are, with no restart.
        auto published = opened.session->Controls().Current();
        QCOMPARE(published->port, 8080u);
        QVERIFY(published->noFolderContents && !published->noPathHacking);
        opened.window().close();
    }
    QCOMPARE(settings.noFolderContents, 1);
    QCOMPARE(settings.noPathHacking, 0);
    QCOMPARE(settings.connectSound, 1);
    QCOMPARE(settings.port, 8080);
    QCOMPARE(settings.servedFolder, std::string("/srv/www"));
    QCOMPARE(settings.columnOrder[0], 2);
    QCOMPARE(settings.columnWidths[9], 240);
    QCOMPARE(settings.logListScrollPosition, 120u);

    Opened reopened = Open(settings);
    QCOMPARE(reopened.window().List()->ColumnOrder()[0], 2);
    QCOMPARE(reopened.window().List()->ColumnWidths()[9], 240);
    // The scroll position can arrive later than the order and widths, so it is polled.
    QTRY_COMPARE(reopened.window().List()->HorizontalScrollPosition(), 120);
    QCOMPARE(reopened.Find<QLineEdit>("port")->text(), QString("8080"));
}

// The minimise settings are changed on the live record while the window is open, so the window
// must read them at each key press or close rather than at start-up. Escape does nothing until
// minimizeOnEscape is set.
void MainWindowTest::escapeAndCloseFollowTheMinimiseSettings() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    Opened opened = Open(settings);
    QVERIFY(QTest::qWaitForWindowActive(&opened.window()));
    QSignalSpy closed(&opened.window(), &MainWindow::closedForGood);

    QTest::keyClick(&opened.window(), Qt::Key_Escape);
    QVERIFY(opened.window().isVisible());
    QVERIFY(!opened.window().isMinimized());

    settings.minimizeOnEscape = 1;
    QTest::keyClick(&opened.window(), Qt::Key_Escape);
    QTRY_VERIFY(opened.window().isMinimized());
    QCOMPARE(closed.count(), 0);

    // Without a tray there is no menu to exit from: the close box closes.
    opened.window().showNormal();
    settings.minimizeOnClose = 1;
    settings.trayIcon = 1;
    opened.window().close();
    QCOMPARE(closed.count(), 1);

    test::BoxRecorder trayBoxes;
    // Opened with a tray available and the same settings, so now the close box only minimises and
    // Exit is the way to end.
    Opened withTray = Open(settings, {}, nullptr, true);
    QTRY_VERIFY(withTray.window().LayoutReady());
    QSignalSpy trayClosed(&withTray.window(), &MainWindow::closedForGood);
    withTray.window().close();
    QTRY_VERIFY(withTray.window().isMinimized());
    QVERIFY(withTray.window().isVisible());
    QCOMPARE(trayClosed.count(), 0);

    withTray.window().Exit();  // the tray menu's Exit always ends the program
    QCOMPARE(trayClosed.count(), 1);
}

// firstRunDone is cleared before each case. The notice appears with no flags and when started by
// the installer, but not when only an option is given. In every case closing sets firstRunDone, so
// reopening shows no box at all.
void MainWindowTest::importantNoticeOnTheFirstStartOnly() {
    struct Case {
        const char* description;
        StartFlags flags;
        bool notice;
    };
    const Case cases[] = {
        {"no options", {}, true},
        {"an option given", {false, false, false, true}, false},
        {"started by the installer", {false, false, true, true}, true},
    };
    for (const Case& c : cases) {
        test::BoxRecorder boxes;
        SettingsRecord settings = test::TestSettings();
        settings.firstRunDone = 0;
        {
            Opened opened = Open(settings, c.flags);
            // Waited for so that any notice would already have been raised before the check.
            QTRY_VERIFY(opened.window().OpeningDone());
            QVERIFY2(boxes.Saw("Important notice") == c.notice, c.description);
            opened.window().close();
        }
        QCOMPARE(settings.firstRunDone, 1);
        test::BoxRecorder again;
        Opened reopened = Open(settings, c.flags);
        QTRY_VERIFY(reopened.window().OpeningDone());
        QVERIFY2(again.Boxes().empty(), c.description);
    }
}

// All visible texts are collected in each language, in an array indexed by the enum's integer
// value, so English must be 0 and German 1. Column headers and Start's accessible name are checked
// against the Text table. No text apart from ":" and the empty one may then appear in both sets.
void MainWindowTest::everyTextFollowsTheLanguage() {
    test::BoxRecorder boxes;
    std::set<QString> textsByLanguage[2];
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        SettingsRecord settings = test::TestSettings(language);
        Opened opened = Open(settings);
        textsByLanguage[static_cast<int>(language)] = TextsOf(opened.window());
        const auto* headers = opened.window().List()->model();
        for (int column = 0; column < kColumnCount; ++column) {
            QCOMPARE(headers->headerData(column, Qt::Horizontal).toString(),
                     Text(texts::kColumnHeaders[column], language));
        }
        QCOMPARE(opened.Find<QPushButton>("start")->accessibleName(),
                 Text(texts::kStart, language));
    }
    const std::set<QString>& english = textsByLanguage[0];
    const std::set<QString>& german = textsByLanguage[1];
    QVERIFY(english.count("Choose folder") && german.count("Wählen Heft"));
    QVERIFY(german.count("Spielen Sie einen Ton, wenn ein Klient anschließt."));
    QVERIFY(german.count("Zugang Beschränkungen"));
    // Apart from texts that are the same in both languages, no English text is left in German.
    std::vector<QString> leftOver;
    // set_intersection needs both ranges sorted by the same order, which std::set gives through
    // QString's operator<.
    std::set_intersection(english.begin(), english.end(), german.begin(), german.end(),
                          std::back_inserter(leftOver));
    leftOver.erase(std::remove_if(leftOver.begin(), leftOver.end(),
                                  [](const QString& text) {
                                      return text == ":" || text.isEmpty();  // the Share address
                                  }),
                   leftOver.end());
    QVERIFY2(leftOver.empty(), qPrintable(leftOver.empty() ? QString() : leftOver.front()));
}

// One of two rows is finished. Ticking the box stores 1 at once, hides Clear, removes the finished
// row so one row remains, and publishes the flag to the engine; unticking shows Clear again.
void MainWindowTest::autoClearHidesTheClearButton() {
    test::BoxRecorder boxes;
    SettingsRecord settings = test::TestSettings();
    Opened opened = Open(settings);
    ConnectionList& list = opened.session->List();
    list.InsertRow("127.0.0.1", 1, "now");
    list.InsertRow("127.0.0.1", 2, "now");
    list.FinishRow(1, ".001", "1 Bytes", "200 OK", "Done", false);
    auto* clear = opened.Find<QPushButton>("clearFinished");
    QVERIFY(clear->isVisible());
    opened.Find<QCheckBox>("autoClearFinished")->click();
    QCOMPARE(settings.autoClearFinished, 1);
    QVERIFY(!clear->isVisible());
    QCOMPARE(list.RowCount(), 1u);
    QVERIFY(opened.session->Controls().Current()->autoClearFinished);
    opened.Find<QCheckBox>("autoClearFinished")->click();
    QVERIFY(clear->isVisible());
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
