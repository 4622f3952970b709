// Screen readers and keyboards: every control of every window and dialog has a name in the
// interface language, and Tab visits every control of a window once before it comes round.

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>
#include <set>

#include "ui/common/connect_sound.h"
#include "ui/filter/filter_setup_dialog.h"
#include "ui/main_window/share_window.h"
#include "ui/main_window/text_window.h"
#include "ui/main_window/value_prompt.h"
#include "ui/options/logging_dialog.h"
#include "ui/options/minimisation_dialog.h"
#include "ui/options/preferences_dialog.h"
#include "ui/session/desktop_session.h"
#include "ui/shell/about_box.h"
#include "ui/shell/agreement_dialog.h"
#include "ui/shell/installer_dialog.h"
#include "ui/shell/language_dialog.h"
#include "ui/shell/uninstaller_dialog.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

// Registers UiLanguage with the meta-type system so it can be a QTest data column read by QFETCH.
Q_DECLARE_METATYPE(lf::UiLanguage)

namespace {

// The roles a screen-reader user operates: each needs a name to be told apart.
bool IsOperated(QAccessible::Role role) {
    // Labels, groups and other passive roles return false and are not required to have a name.
    switch (role) {
        case QAccessible::PushButton:
        case QAccessible::CheckBox:
        case QAccessible::RadioButton:
        case QAccessible::EditableText:
        case QAccessible::ComboBox:
        case QAccessible::List:
        case QAccessible::Table:
        case QAccessible::Tree:
        case QAccessible::SpinBox:
            return true;
        default:
            return false;
    }
}

// Gives the class name and object name of a control for failure messages, or "?" when it has no
// QObject.
QString Describe(QAccessibleInterface* control) {
    QObject* object = control->object();
    return QStringLiteral("%1 '%2'").arg(
        object ? QString::fromLatin1(object->metaObject()->className()) : QString("?"),
        object ? object->objectName() : QString());
}

// Walks the accessible tree as an assistive technology does and lists the unnamed controls.
void CollectUnnamed(QAccessibleInterface* node, QStringList& unnamed, QStringList& named) {
    // An invisible node is skipped with all it contains.
    if (node == nullptr || node->state().invisible) {
        return;
    }
    if (IsOperated(node->role())) {
        // A name of only spaces counts as no name.
        if (node->text(QAccessible::Name).trimmed().isEmpty()) {
            unnamed << Describe(node);
        } else {
            named << node->text(QAccessible::Name);
        }
        // A list's or table's rows and cells are its contents, not controls of their own.
        if (node->role() != QAccessible::ComboBox && node->role() != QAccessible::EditableText) {
            return;
        }
    }
    for (int i = 0; i < node->childCount(); ++i) {
        CollectUnnamed(node->child(i), unnamed, named);
    }
}

// A widget takes Tab when it is visible, enabled, has the Tab bit in its focus policy, and has no
// focus proxy, since focus would pass on to the proxy.
bool TakesTab(QWidget* widget) {
    return widget->isVisible() && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           widget->focusProxy() == nullptr;
}

// Tab rests on one button of a group of radio buttons; the arrow keys move within it.
bool ReachedThroughItsGroup(QWidget* widget, const QList<QWidget*>& visited) {
    // Only auto-exclusive radio buttons form such a group; any other widget must be visited
    // itself.
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (radio == nullptr || !radio->autoExclusive()) {
        return false;
    }
    // A visited auto-exclusive radio button with the same parent widget counts as reaching the
    // whole group.
    for (QWidget* other : visited) {
        auto* sibling = qobject_cast<QRadioButton*>(other);
        if (sibling != nullptr && sibling->autoExclusive() &&
            sibling->parentWidget() == radio->parentWidget()) {
            return true;
        }
    }
    return false;
}

// Presses Tab until the focus comes back to where it started; the widgets it rested on, in order.
QList<QWidget*> TabRound(QWidget* window) {
    QList<QWidget*> visited;
    // The round starts from the present focus; with nothing focused it is empty.
    QWidget* start = QApplication::focusWidget();
    if (start == nullptr) {
        return visited;
    }
    QWidget* current = start;
    // At most 200 Tab presses, so a cycle that never comes back to the start still ends.
    for (int step = 0; step < 200; ++step) {
        visited << current;
        QTest::keyClick(current, Qt::Key_Tab);
        // Lets the key press be handled so the focus has moved before it is read.
        QCoreApplication::processEvents();
        current = QApplication::focusWidget();
        // The round ends when focus is lost, returns to the start or leaves the window; the start
        // appears once, first in the list.
        if (current == nullptr || current == start || current->window() != window) {
            break;
        }
    }
    return visited;
}

}  // namespace

// Each row of the data-driven test opens one window in one language and checks names and Tab
// order; two further tests check the main window's exact Tab order and what a screen reader hears
// over AT-SPI.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void everyControlIsNamedAndOnTheTabRound_data();
    void everyControlIsNamedAndOnTheTabRound();
    void mainWindowTabOrderReadsAsTheEyeDoes();
    void screenReaderHearsEveryControlByName();

private:
    void CheckWindow(QWidget* window, UiLanguage language, const QStringList& expectedNames);

    // Made once in initTestCase and shared by all rows; the uninstaller row is given its path.
    std::unique_ptr<test::Sandbox> sandbox_;
    // Passed to the preferences dialog when that row builds it.
    ConnectSound sound_;
};

void AccessibilityTest::initTestCase() {
    sandbox_ = std::make_unique<test::Sandbox>();
}

// Checks one shown window: every operated control has a name, the expected names all appear, and
// one Tab round reaches every control that takes Tab, each once.
void AccessibilityTest::CheckWindow(QWidget* window, UiLanguage language,
                                    const QStringList& expectedNames) {
    window->show();
    window->activateWindow();
    // Focus and accessibility state are only read once the window is active, within 10 seconds.
    QVERIFY(QTest::qWaitForWindowActive(window, 10000));

    QStringList unnamed;
    QStringList named;
    CollectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed, named);
    QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("unnamed: ") + unnamed.join(", ")));
    // No named controls at all means the accessible tree was not found, which would make the
    // unnamed check pass for nothing.
    QVERIFY2(!named.isEmpty(), "no controls found");
    for (const QString& name : expectedNames) {
        QVERIFY2(named.contains(name), qPrintable(QStringLiteral("no control named ") + name));
    }

    // Tab, starting on the first control, reaches every control that takes it.
    QList<QWidget*> reachable;
    // Every descendant widget that takes Tab, whatever its place in the focus chain.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (TakesTab(widget)) {
            reachable << widget;
        }
    }
    // If focus is not yet in this window, the round starts on the first widget that takes Tab.
    if (QApplication::focusWidget() == nullptr || QApplication::focusWidget()->window() != window) {
        QVERIFY(!reachable.isEmpty());
        reachable.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != nullptr, 10000);
    }
    const QList<QWidget*> round = TabRound(window);
    QStringList missed;
    for (QWidget* widget : reachable) {
        // A widget counts as reached when the round visited it or reached its radio-button group.
        if (!round.contains(widget) && !ReachedThroughItsGroup(widget, round)) {
            missed << widget->objectName() + QLatin1Char('(') + widget->metaObject()->className() +
                          QLatin1Char(')');
        }
    }
    QVERIFY2(missed.isEmpty(),
             qPrintable(QStringLiteral("Tab never reaches: ") + missed.join(", ")));
    // The round holds no widget twice, so focus made no inner loop before returning to the start.
    QCOMPARE(QSet<QWidget*>(round.begin(), round.end()).size(), round.size());
    // The language shapes only the expected names passed in; the checks here do not read it.
    Q_UNUSED(language);
}

// Fourteen windows in two languages give 28 rows.
void AccessibilityTest::everyControlIsNamedAndOnTheTabRound_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<lf::UiLanguage>("language");
    const char* windows[] = {"main window",  "preferences", "logging",         "minimisation",
                             "filter setup", "name prompt", "password prompt", "share",
                             "text window",  "about",       "agreement",       "language",
                             "installer",    "uninstaller"};
    for (const char* window : windows) {
        QTest::newRow(qPrintable(QStringLiteral("%1, English").arg(window)))
            << QString(window) << UiLanguage::English;
        QTest::newRow(qPrintable(QStringLiteral("%1, German").arg(window)))
            << QString(window) << UiLanguage::German;
    }
}

void AccessibilityTest::everyControlIsNamedAndOnTheTabRound() {
    QFETCH(QString, window);
    QFETCH(lf::UiLanguage, language);
    const bool german = language == UiLanguage::German;
    SettingsRecord settings = test::TestSettings(language);
    test::BoxRecorder boxes;
    std::unique_ptr<DesktopSession> session;
    std::unique_ptr<QWidget> shown;
    QWidget* target = nullptr;
    QStringList names;
    // These two need a running session; the main window is checked against its localised names for
    // the folder field, port, connection log and Start button.
    if (window == "main window" || window == "filter setup") {
        session = test::OpenSession(settings);
        target = &session->Window();
        names = german ? QStringList{"Position des Heftes, das Sie dienen möchten", "Port",
                                     "Klient Anschlußmaschinenbordbuch", "Starten"}
                       : QStringList{"Location of the folder you wish to serve", "Port",
                                     "Client connection log", "Start"};
        if (window == "filter setup") {
            // The filter setup dialog is opened by clicking the button named setFilters, as a user
            // would; it gets no expected names, only the general checks.
            session->Window().findChild<QAbstractButton*>(QStringLiteral("setFilters"))->click();
            QTRY_VERIFY_WITH_TIMEOUT(session->FilterSetup().Dialog() != nullptr, 10000);
            target = session->FilterSetup().Dialog();
            names.clear();
        }
    } else if (window == "preferences") {
        // Standalone dialogs are owned by shown and destroyed at the end of the row.
        shown = std::make_unique<PreferencesDialog>(settings, sound_, nullptr);
    } else if (window == "logging") {
        shown = std::make_unique<LoggingDialog>(settings, nullptr);
    } else if (window == "minimisation") {
        shown = std::make_unique<MinimisationDialog>(settings, nullptr);
    } else if (window == "name prompt" || window == "password prompt") {
        const bool password = window == "password prompt";
        // The prompt row builds either the plain or the secret-mode ValuePrompt with an old value
        // to show.
        shown = std::make_unique<ValuePrompt>(PromptRequest{"Title", language, password, true},
                                              QStringLiteral("old"), password);
    } else if (window == "share") {
        auto share = std::make_unique<ShareWindow>(language, true, nullptr);
        // The share window is given one address so it has a list to show.
        share->SetUrls({"http://127.0.0.1:8080/"});
        shown = std::move(share);
    } else if (window == "text window") {
        shown = std::make_unique<TextWindow>("Title", "Some text\nover two lines", 300, 200,
                                             language, true);
    } else if (window == "about") {
        shown = std::make_unique<AboutBox>(language);
    } else if (window == "agreement") {
        shown = std::make_unique<AgreementDialog>(language);
    } else if (window == "language") {
        shown = std::make_unique<LanguageDialog>();
    } else if (window == "installer") {
        // The installer and uninstaller are given callbacks that always report success, so nothing
        // is installed or removed.
        shown = std::make_unique<InstallerDialog>(
            InstallerParts{settings, LF_DESKTOP_PROGRAM, [](auto&, auto&) { return true; }});
    } else if (window == "uninstaller") {
        shown = std::make_unique<UninstallerDialog>(
            UninstallerParts{language, sandbox_->Path().toStdString(), "/tmp", ::getpid(),
                             [](auto&, auto&) { return true; }});
    }
    // A standalone dialog, when one was made, is the window checked.
    if (shown) {
        target = shown.get();
    }
    QVERIFY(target != nullptr);
    CheckWindow(target, language, names);
}

// Checks that Tab visits the main window's controls in the reading order listed below, starting
// from the connection log.
void AccessibilityTest::mainWindowTabOrderReadsAsTheEyeDoes() {
    SettingsRecord settings = test::TestSettings();
    test::BoxRecorder boxes;
    auto session = test::OpenSession(settings);
    MainWindow& window = session->Window();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window, 10000));
    // The interface list and its button wait, greyed, while the machine's addresses are read.
    QTRY_VERIFY(!window.InterfaceLookUpRunning());
    window.findChild<QWidget*>(QStringLiteral("connectionList"))->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (QWidget* widget : TabRound(&window)) {
        order << widget->objectName();
    }
    // TabRound stops when focus comes back to connectionList, so the list ends on connectSound: 23
    // controls in all.
    const QStringList expected{"connectionList",
                               "folder",
                               "chooseFolder",
                               "serverName",
                               "setName",
                               "refreshList",
                               "interface",
                               "port",
                               "share",
                               "start",
                               "clearFinished",
                               "preferences",
                               "about",
                               "help",
                               "noFolderContents",
                               "noPathHacking",
                               "restrictByFiltering",
                               "setFilters",
                               "password",
                               "setPassword",
                               "noReverseResolve",
                               "autoClearFinished",
                               "connectSound"};
    // Stop is greyed while stopped, so Tab passes it by.
    QCOMPARE(order, expected);
}

// Through AT-SPI, as a screen reader asks (started by tray_x11.sh atspi; elsewhere it skips).
void AccessibilityTest::screenReaderHearsEveryControlByName() {
    // Names a program run with this process's id that lists the controls the accessibility bus
    // reports, one "role|name" line each.
    const QString view = qEnvironmentVariable("LF_SCREEN_READER_VIEW");
    if (view.isEmpty()) {
        QSKIP("needs the accessibility bus (tray_x11.sh atspi)");
    }
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        SettingsRecord settings = test::TestSettings(language);
        test::BoxRecorder boxes;
        auto session = test::OpenSession(settings);
        // The controls are only listed once the main window has its layout.
        QTRY_VERIFY_WITH_TIMEOUT(session->Window().LayoutReady(), 10000);
        QStringList controls;
        // The bridge registers the windows with the registry a moment after they show.
        QTRY_VERIFY_WITH_TIMEOUT((controls = test::RunAnswering(
                                      view, {QString::number(QCoreApplication::applicationPid())}),
                                  controls.size() >= 20),
                                 30000);
        // A line ending in "|" is a control with an empty name.
        const QStringList unnamed = controls.filter(QRegularExpression(QStringLiteral("\\|$")));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        const QString log = language == UiLanguage::German ? "Klient Anschlußmaschinenbordbuch"
                                                           : "Client connection log";
        // The connection log is reported as a table with its localised name, and some control is
        // named Port.
        QVERIFY2(controls.contains("table|" + log), qPrintable(controls.join(", ")));
        QVERIFY2(!controls.filter(QRegularExpression(QStringLiteral("\\|Port$"))).isEmpty(),
                 qPrintable(controls.join(", ")));
    }
}

// Creates the application object that the windows and the accessibility tree need, then runs every
// slot of the test class.
QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
