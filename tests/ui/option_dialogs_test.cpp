// Preferences, Minimization options and the logging configuration on their own: their texts,
// when Apply becomes enabled, what Apply, OK and Cancel store, and the file choosers' start.

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/common/colours.h"
#include "ui/common/connect_sound.h"
#include "ui/common/file_chooser.h"
#include "ui/options/logging_dialog.h"
#include "ui/options/minimisation_dialog.h"
#include "ui/options/preferences_dialog.h"
#include "ui_test_support.h"

using namespace lf;
using namespace lf::ui;

namespace {

// A missing name ends the run through qFatal with that name, so a renamed control fails clearly
// instead of as a null dereference.
template <typename T>
T* Find(QWidget& dialog, const char* name) {
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no control named %s", name);
    }
    return found;
}

// Apply's enabled state is how these tests see whether a dialog thinks anything changed.
bool ApplyEnabled(OptionDialog& dialog) {
    return dialog.ApplyButton()->isEnabled();
}

// Answers the file choosers with a fixed path and remembers how they were started.
class ChooserAnswer {
public:
    // Installs a hook that records each request in asked and returns the fixed answer. An empty
    // QString is how the tests make the chooser cancel. The hook captures this, so the object must
    // stay in place while a chooser can run.
    explicit ChooserAnswer(QString answer) {
        SetFileChooserAnswer([this, answer](const FileChoice& choice) {
            asked = choice;
            return answer;
        });
    }
    // Clears the hook, so no chooser call writes into this object after it is gone.
    ~ChooserAnswer() { SetFileChooserAnswer({}); }
    FileChoice asked;
};

// stored may be left empty, and then the test settings are used unchanged; applyEnabled is the
// state expected after action, with Apply always disabled before it.
struct ApplyCase {
    const char* description;
    std::function<void(SettingsRecord&)> stored;  // the settings before the dialog opens
    std::function<void(QWidget&)> action;
    bool applyEnabled;
};

// Logging on, with a path and an interval of 5, so the dependent controls start enabled and the
// comparisons have real stored values to match.
SettingsRecord LoggingSettings() {
    SettingsRecord settings = test::TestSettings();
    settings.automaticLogging = 1;
    settings.logFilePath = "/tmp/log.txt";
    settings.logInterval = 5;
    return settings;
}

void Type(QWidget& dialog, const char* field, const QString& text) {
    // In one edit, as a paste does: typing would pass through other texts on the way.
    auto* edit = Find<QLineEdit>(dialog, field);
    // Selecting everything first makes insert replace the whole field in one change.
    edit->selectAll();
    edit->insert(text);
}

}  // namespace

class OptionDialogsTest : public QObject {
    Q_OBJECT
private slots:
    void loggingApplyFollowsTheComparisons();
    void loggingStoresOnApplyAndOkOnly();
    void loggingDependentControlsFollowTheCheckBox();
    void chooseFileStartsAtTheFieldAndTakesTheChoice();
    void preferencesApplyFollowsTheComparisons();
    void preferencesApplyThenCancelKeepsWhatWasApplied();
    void locateSoundFileStartsAtTheField();
    void httpsOptionsAreChosenAndApplied();
    void playSoundPlaysTheFieldNotTheStoredPath();
    void minimisationBoxesDependOnTheTrayIcon();
    void minimisationApplyStoresAllSix();
    void textsFollowTheLanguage();
    void fieldsAreDarkUnlessThemeColours();
    void screenshots();
};

// Apply compares the fields with the stored values rather than tracking edits. The interval
// compares as a number, so "05" equals a stored 5 and an empty field equals a stored 0. The format
// compares case-sensitively, so "%DAT" differs from a stored "%dat".
void OptionDialogsTest::loggingApplyFollowsTheComparisons() {
    const ApplyCase cases[] = {
        {"nothing done", {}, [](QWidget&) {}, false},
        {"check box cleared",
         {},
         [](QWidget& d) { Find<QCheckBox>(d, "automaticLogging")->click(); },
         true},
        {"path typed as stored",
         {},
         [](QWidget& d) { Type(d, "logFilePath", "/tmp/log.txt"); },
         false},
        {"path typed differently",
         {},
         [](QWidget& d) { Type(d, "logFilePath", "/tmp/other.txt"); },
         true},
        {"interval with a leading zero",
         {},
         [](QWidget& d) { Type(d, "logInterval", "05"); },
         false},
        {"interval changed", {}, [](QWidget& d) { Type(d, "logInterval", "6"); }, true},
        {"interval emptied while 0 is stored", [](SettingsRecord& s) { s.logInterval = 0; },
         [](QWidget& d) { Type(d, "logInterval", ""); }, false},
        {"interval emptied", {}, [](QWidget& d) { Type(d, "logInterval", ""); }, true},
        {"format changed", {}, [](QWidget& d) { Type(d, "logLineFormat", "%DAT"); }, true},
        {"Default while the default is stored",
         {},
         [](QWidget& d) { Find<QPushButton>(d, "defaultFormat")->click(); },
         false},
        {"Default while another format is stored",
         [](SettingsRecord& s) { s.logLineFormat = "%CIP"; },
         [](QWidget& d) { Find<QPushButton>(d, "defaultFormat")->click(); }, true},
        {"format differs only in case", [](SettingsRecord& s) { s.logLineFormat = "%dat"; },
         [](QWidget& d) { Type(d, "logLineFormat", "%DAT"); }, true},
    };
    for (const ApplyCase& c : cases) {
        SettingsRecord settings = LoggingSettings();
        // An empty std::function would throw bad_function_call when called, so it is tested first.
        if (c.stored) {
            c.stored(settings);
        }
        LoggingDialog dialog(settings, nullptr);
        QVERIFY2(!ApplyEnabled(dialog), c.description);
        c.action(dialog);
        QVERIFY2(ApplyEnabled(dialog) == c.applyEnabled, c.description);
    }
}

// Cancel must leave the settings equal to before and emit nothing. Apply stores everything as
// typed: an empty interval as 0, a path into a folder that does not exist, and the format's
// backslashes. OK then stores again and emits a second time.
void OptionDialogsTest::loggingStoresOnApplyAndOkOnly() {
    SettingsRecord settings = LoggingSettings();
    const SettingsRecord before = settings;
    {
        LoggingDialog dialog(settings, nullptr);
        QSignalSpy changed(&dialog, &OptionDialog::settingsChanged);
        // The C++ literal below is two backslashes, an r, a space and %E.
        Type(dialog, "logInterval", "");
        Type(dialog, "logLineFormat", "\\\\r %E");
        Find<QPushButton>(dialog, "cancel")->click();
        QVERIFY(settings == before);
        QCOMPARE(changed.count(), 0);
    }
    LoggingDialog dialog(settings, nullptr);
    QSignalSpy changed(&dialog, &OptionDialog::settingsChanged);
    Type(dialog, "logInterval", "");
    Type(dialog, "logFilePath", "no/such folder/x");
    Type(dialog, "logLineFormat", "\\\\r %E");
    Find<QCheckBox>(dialog, "automaticLogging")->click();
    dialog.ApplyButton()->click();
    QCOMPARE(changed.count(), 1);
    // After storing, the fields equal the stored values, so Apply turns itself off again.
    QVERIFY(!ApplyEnabled(dialog));
    QCOMPARE(settings.automaticLogging, 0);
    QCOMPARE(settings.logInterval, 0u);                               // an empty interval is 0
    QCOMPARE(settings.logFilePath, std::string("no/such folder/x"));  // stored as typed
    QCOMPARE(settings.logLineFormat, std::string("\\\\r %E"));

    Find<QCheckBox>(dialog, "automaticLogging")->click();
    // 4294967295 is 2^32 minus 1, the largest unsigned 32-bit interval, and must be stored without
    // wrapping.
    Type(dialog, "logInterval", "4294967295");
    Find<QPushButton>(dialog, "ok")->click();
    QCOMPARE(settings.logInterval, 4294967295u);
    QCOMPARE(settings.automaticLogging, 1);
    QCOMPARE(changed.count(), 2);
    // OK both stores and accepts the dialog.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// With logging off, every dependent control, the labels and token list included, starts disabled
// while the check box itself stays usable; ticking it enables all of them and also counts as a
// change for Apply.
void OptionDialogsTest::loggingDependentControlsFollowTheCheckBox() {
    SettingsRecord settings = LoggingSettings();
    settings.automaticLogging = 0;
    LoggingDialog dialog(settings, nullptr);
    const char* dependents[] = {"logFilePath",   "chooseFile",   "logInterval", "logLineFormat",
                                "defaultFormat", "logPathLabel", "tokenList"};
    for (const char* name : dependents) {
        QVERIFY2(!Find<QWidget>(dialog, name)->isEnabled(), name);
    }
    QVERIFY(Find<QWidget>(dialog, "automaticLogging")->isEnabled());
    Find<QCheckBox>(dialog, "automaticLogging")->click();
    for (const char* name : dependents) {
        QVERIFY2(Find<QWidget>(dialog, name)->isEnabled(), name);
    }
    QVERIFY(ApplyEnabled(dialog));
}

// The chooser is a Save chooser seeded from the field: /tmp/log.txt splits into folder /tmp and
// name log.txt, with txt as default extension and no replace prompt. Cancelling or choosing the
// stored file leaves Apply off. A different file fills the field and turns Apply on.
void OptionDialogsTest::chooseFileStartsAtTheFieldAndTakesTheChoice() {
    struct Case {
        const char* description;
        QString answer;
        bool applyEnabled;
        QString field;
    };
    const Case cases[] = {
        {"cancelled", QString(), false, "/tmp/log.txt"},
        {"the stored file chosen", "/tmp/log.txt", false, "/tmp/log.txt"},
        {"another file chosen", "/home/user/log.txt", true, "/home/user/log.txt"},
    };
    for (const Case& c : cases) {
        SettingsRecord settings = LoggingSettings();
        ChooserAnswer chooser(c.answer);
        LoggingDialog dialog(settings, nullptr);
        Find<QPushButton>(dialog, "chooseFile")->click();
        QVERIFY2(chooser.asked.kind == FileChoice::Kind::Save, c.description);
        QCOMPARE(chooser.asked.startFolder, QString("/tmp"));
        QCOMPARE(chooser.asked.startName, QString("log.txt"));
        QCOMPARE(chooser.asked.defaultExtension, QString("txt"));
        QVERIFY2(!chooser.asked.confirmReplace, "entries are appended, nothing is replaced");
        QVERIFY(chooser.asked.filter.startsWith("Text Files (*.txt)"));
        QVERIFY2(ApplyEnabled(dialog) == c.applyEnabled, c.description);
        QCOMPARE(Find<QLineEdit>(dialog, "logFilePath")->text(), c.field);
    }
    // SetStart on its own: a bare name gives an empty folder, and a file at the root keeps "/" as
    // its folder instead of an empty string.
    FileChoice choice;
    SetStart(choice, "log.txt");  // no folder: a file name
    QVERIFY(choice.startFolder.isEmpty());
    QCOMPARE(choice.startName, QString("log.txt"));
    SetStart(choice, "/log.txt");
    QCOMPARE(choice.startFolder, QString("/"));
}

// Text fields and Default compare with what is stored. A box click enables Apply only when it
// makes the box differ from the stored value, and a later click back does not disable it again.
// setChecked on its own changes nothing for Apply, as the last case shows.
void OptionDialogsTest::preferencesApplyFollowsTheComparisons() {
    // Builds an action that clicks the named button, so several cases share one shape.
    auto click = [](const char* name) {
        return [name](QWidget& d) { Find<QAbstractButton>(d, name)->click(); };
    };
    const ApplyCase cases[] = {
        {"nothing done", {}, [](QWidget&) {}, false},
        {"format typed as stored",
         {},
         [](QWidget& d) { Type(d, "dateTimeFormat", QString::fromLatin1(kDefaultDateTimeFormat)); },
         false},
        {"format typed differently", {}, [](QWidget& d) { Type(d, "dateTimeFormat", "%Y"); }, true},
        {"Default while the default is stored", {}, click("defaultFormat"), false},
        {"Default while another format is stored",
         [](SettingsRecord& s) { s.dateTimeFormat = "%D"; }, click("defaultFormat"), true},
        {"sound path typed as stored", [](SettingsRecord& s) { s.soundFile = "/a.wav"; },
         [](QWidget& d) { Type(d, "soundFile", "/a.wav"); }, false},
        {"sound path typed differently",
         {},
         [](QWidget& d) { Type(d, "soundFile", "/b.wav"); },
         true},
        {"Use Windows colors ticked", {}, click("useWindowsColors"), true},
        {"auto start ticked", {}, click("autoStart"), true},
        {"no client sorting ticked", {}, click("noClientSorting"), true},
        {"byte ranges ticked", {}, click("byteRanges"), true},
        {"phone pages ticked", {}, click("phonePages"), true},
        {"folder archives ticked", {}, click("folderArchives"), true},
        {"the computer's file types ticked", {}, click("systemFileTypes"), true},
        {"a receive folder typed", {}, [](QWidget& d) { Type(d, "receiveFolder", "/in"); }, true},
        {"Use HTTPS ticked", {}, click("useHttps"), true},
        {"a certificate file typed",
         {},
         [](QWidget& d) { Type(d, "certificateFile", "/c.pem"); },
         true},
        {"a key file typed", {}, [](QWidget& d) { Type(d, "keyFile", "/k.pem"); }, true},
        {"the receive folder left empty",
         {},
         [](QWidget& d) { Type(d, "receiveFolder", ""); },
         false},
        {"auto start ticked and cleared again",
         {},
         [](QWidget& d) {
             auto* box = Find<QCheckBox>(d, "autoStart");
             box->click();
             box->click();
         },
         true},  // enabled on the first click; nothing disables it
        {"a box cleared back to what is stored", [](SettingsRecord& s) { s.autoStart = 1; },
         [](QWidget& d) {
             auto* box = Find<QCheckBox>(d, "autoStart");
             box->setChecked(false);
             box->click();
         },
         false},
    };
    // One sound object outlives every dialog made in the loop.
    ConnectSound sound;
    for (const ApplyCase& c : cases) {
        SettingsRecord settings = test::TestSettings();
        if (c.stored) {
            c.stored(settings);
        }
        PreferencesDialog dialog(settings, sound, nullptr);
        QVERIFY2(!ApplyEnabled(dialog), c.description);
        c.action(dialog);
        QVERIFY2(ApplyEnabled(dialog) == c.applyEnabled, c.description);
    }
}

// Cancel after Apply keeps what Apply stored and drops the later sound path. changed counts the
// one signal from Apply only, and the empty date format stays empty.
void OptionDialogsTest::preferencesApplyThenCancelKeepsWhatWasApplied() {
    ConnectSound sound;
    SettingsRecord settings = test::TestSettings();
    const SettingsRecord before = settings;
    {
        PreferencesDialog dialog(settings, sound, nullptr);
        Type(dialog, "dateTimeFormat", "");
        Find<QCheckBox>(dialog, "noClientSorting")->click();
        Find<QPushButton>(dialog, "cancel")->click();
    }
    QVERIFY(settings == before);

    PreferencesDialog dialog(settings, sound, nullptr);
    QSignalSpy changed(&dialog, &OptionDialog::settingsChanged);
    Type(dialog, "dateTimeFormat", "");  // stored as typed, even empty
    Find<QCheckBox>(dialog, "noClientSorting")->click();
    Find<QCheckBox>(dialog, "useWindowsColors")->click();
    Find<QCheckBox>(dialog, "autoStart")->click();
    Type(dialog, "soundFile", "/x.wav");
    dialog.ApplyButton()->click();
    QCOMPARE(changed.count(), 1);
    Type(dialog, "soundFile", "/y.wav");
    Find<QPushButton>(dialog, "cancel")->click();
    QCOMPARE(settings.dateTimeFormat, std::string());
    QCOMPARE(settings.noClientSorting, 1);
    QCOMPARE(settings.useWindowsColors, 1);
    QCOMPARE(settings.autoStart, 1);
    QCOMPARE(settings.soundFile, std::string("/x.wav"));
    QCOMPARE(changed.count(), 1);
}

// The Open chooser starts at the field's folder and file name, with a wave filter, and its answer
// fills the field and enables Apply. An empty answer leaves both the field and Apply untouched.
void OptionDialogsTest::locateSoundFileStartsAtTheField() {
    ConnectSound sound;
    SettingsRecord settings = test::TestSettings();
    settings.soundFile = "/usr/share/sounds/ding.wav";
    {
        ChooserAnswer chooser("/home/user/bell.wav");
        PreferencesDialog dialog(settings, sound, nullptr);
        Find<QPushButton>(dialog, "locateSoundFile")->click();
        QVERIFY(chooser.asked.kind == FileChoice::Kind::Open);
        QCOMPARE(chooser.asked.startFolder, QString("/usr/share/sounds"));
        QCOMPARE(chooser.asked.startName, QString("ding.wav"));
        QCOMPARE(chooser.asked.filter, QString("Wave Files (*.wav);;All Files (*)"));
        QCOMPARE(Find<QLineEdit>(dialog, "soundFile")->text(), QString("/home/user/bell.wav"));
        QVERIFY(ApplyEnabled(dialog));
    }
    {
        // A long path is kept whole, chosen or typed.
        const QString deep = "/home/user/" + QString(300, 'd') + "/bell.wav";
        ChooserAnswer chooser(deep);
        PreferencesDialog dialog(settings, sound, nullptr);
        Find<QPushButton>(dialog, "locateSoundFile")->click();
        QCOMPARE(Find<QLineEdit>(dialog, "soundFile")->text(), deep);
        Find<QLineEdit>(dialog, "soundFile")->setText(deep + "x");
        QCOMPARE(Find<QLineEdit>(dialog, "soundFile")->text(), deep + "x");
    }
    // Braces because ChooserAnswer cancelled(QString()) would declare a function, not an object.
    ChooserAnswer cancelled{QString()};
    PreferencesDialog dialog(settings, sound, nullptr);
    Find<QPushButton>(dialog, "locateSoundFile")->click();
    QCOMPARE(Find<QLineEdit>(dialog, "soundFile")->text(), QString("/usr/share/sounds/ding.wav"));
    QVERIFY(!ApplyEnabled(dialog));
}

// The dialog fills its HTTPS fields from the OwnOptions it is given and writes them back only on
// Apply. Browsing for the certificate starts in the folder of the current field, /etc/ssl for
// /etc/ssl/old.pem, with the label's text as title and a .pem filter.
void OptionDialogsTest::httpsOptionsAreChosenAndApplied() {
    ConnectSound sound;
    SettingsRecord settings = test::TestSettings();
    // Only the certificate path is set, so useHttps starts false and the box starts clear.
    OwnOptions own{.certificateFile = "/etc/ssl/old.pem"};
    PreferencesDialog dialog(settings, sound, nullptr, &own);
    QVERIFY(!Find<QCheckBox>(dialog, "useHttps")->isChecked());
    QCOMPARE(Find<QLineEdit>(dialog, "certificateFile")->text(),
             QStringLiteral("/etc/ssl/old.pem"));
    Find<QCheckBox>(dialog, "useHttps")->click();
    {
        ChooserAnswer answer(QStringLiteral("/etc/ssl/certs/host.pem"));
        Find<QPushButton>(dialog, "browseCertificateFile")->click();
        QCOMPARE(answer.asked.kind, FileChoice::Kind::Open);
        QCOMPARE(answer.asked.startFolder, QStringLiteral("/etc/ssl"));
        QVERIFY(answer.asked.filter.contains("*.pem"));
        QCOMPARE(answer.asked.title, QStringLiteral("Certificate file (optional):"));
    }
    {
        ChooserAnswer answer(QStringLiteral("/etc/ssl/private/host.key"));
        Find<QPushButton>(dialog, "browseKeyFile")->click();
    }
    QCOMPARE(Find<QLineEdit>(dialog, "keyFile")->text(),
             QStringLiteral("/etc/ssl/private/host.key"));
    QVERIFY(!own.useHttps);  // nothing before Apply
    dialog.ApplyButton()->click();
    QVERIFY(own.useHttps);
    QCOMPARE(own.certificateFile, std::string("/etc/ssl/certs/host.pem"));
    QCOMPARE(own.keyFile, std::string("/etc/ssl/private/host.key"));
}

// Play uses the field's text, not the stored path: an empty field plays tones and the wave path
// plays the file. Playing stores nothing, so settings.soundFile keeps the path it had before the
// field was emptied.
void OptionDialogsTest::playSoundPlaysTheFieldNotTheStoredPath() {
    test::Sandbox sandbox;
    const QString wave = sandbox.Path() + "/tone.wav";
    QVERIFY(test::WriteToneWave(wave));
    ConnectSound sound;
    SettingsRecord settings = test::TestSettings();
    settings.soundFile = wave.toStdString();
    PreferencesDialog dialog(settings, sound, nullptr);
    Type(dialog, "soundFile", "");
    Find<QPushButton>(dialog, "playSound")->click();
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::Tones);
    Type(dialog, "soundFile", wave);
    Find<QPushButton>(dialog, "playSound")->click();
    QCOMPARE(sound.LastChoice(), ConnectSound::Choice::File);
    QCOMPARE(settings.soundFile, wave.toStdString());
}

// With the tray icon off, the two tray-dependent boxes are disabled. Ticking the tray enables them
// and Apply; clearing it disables them again but Apply stays on. Each of the other three boxes is
// clicked on a fresh dialog, so no earlier click can have enabled Apply.
void OptionDialogsTest::minimisationBoxesDependOnTheTrayIcon() {
    SettingsRecord settings = test::TestSettings();
    settings.trayIcon = 0;
    MinimisationDialog dialog(settings, nullptr);
    auto* tray = Find<QCheckBox>(dialog, "trayIcon");
    auto* only = Find<QCheckBox>(dialog, "trayOnlyWhenMinimized");
    auto* hide = Find<QCheckBox>(dialog, "hideWhenMinimized");
    QVERIFY(!only->isEnabled() && !hide->isEnabled());
    QVERIFY(only->isChecked());  // the default, shown even while disabled
    QVERIFY(!ApplyEnabled(dialog));
    tray->click();
    QVERIFY(only->isEnabled() && hide->isEnabled());
    QVERIFY(ApplyEnabled(dialog));
    tray->click();
    QVERIFY(!only->isEnabled() && !hide->isEnabled());
    QVERIFY(ApplyEnabled(dialog));  // no comparison with the stored values

    for (const char* name : {"startMinimized", "minimizeOnClose", "minimizeOnEscape"}) {
        MinimisationDialog fresh(settings, nullptr);
        Find<QCheckBox>(fresh, name)->click();
        QVERIFY2(ApplyEnabled(fresh), name);
    }
}

// The tray icon is clicked first, because the two tray boxes are disabled until it is ticked and
// click() does nothing on a disabled button. Each click flips a box, so the stored values show how
// every box started: tray off, only-when-minimised on, the rest off.
void OptionDialogsTest::minimisationApplyStoresAllSix() {
    SettingsRecord settings = test::TestSettings();
    {
        MinimisationDialog dialog(settings, nullptr);
        Find<QCheckBox>(dialog, "trayIcon")->click();
        Find<QPushButton>(dialog, "cancel")->click();
        // Cancel after a change stores nothing.
        QCOMPARE(settings.trayIcon, 0);
    }
    MinimisationDialog dialog(settings, nullptr);
    QSignalSpy changed(&dialog, &OptionDialog::settingsChanged);
    for (const char* name : {"trayIcon", "trayOnlyWhenMinimized", "hideWhenMinimized",
                             "startMinimized", "minimizeOnClose", "minimizeOnEscape"}) {
        Find<QCheckBox>(dialog, name)->click();
    }
    Find<QPushButton>(dialog, "ok")->click();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(settings.trayIcon, 1);
    QCOMPARE(settings.trayOnlyWhenMinimized, 0);
    QCOMPARE(settings.hideWhenMinimized, 1);
    QCOMPARE(settings.startMinimized, 1);
    QCOMPARE(settings.minimizeOnClose, 1);
    QCOMPARE(settings.minimizeOnEscape, 1);
}

// Each case opens one dialog in one language and compares its title and the texts of named
// controls.
void OptionDialogsTest::textsFollowTheLanguage() {
    struct Case {
        UiLanguage language;
        std::function<std::unique_ptr<QDialog>(SettingsRecord&)> open;
        QString title;
        std::vector<std::pair<const char*, QString>> controls;
    };
    // Static, so the capture-less lambdas below can name it and it outlives every dialog they
    // make.
    static ConnectSound sound;
    auto preferences = [](SettingsRecord& s) {
        return std::make_unique<PreferencesDialog>(s, sound, nullptr);
    };
    auto logging = [](SettingsRecord& s) { return std::make_unique<LoggingDialog>(s, nullptr); };
    auto minimisation = [](SettingsRecord& s) {
        return std::make_unique<MinimisationDialog>(s, nullptr);
    };
    const Case cases[] = {
        {UiLanguage::English,
         preferences,
         "Preferences",
         {{"useWindowsColors",
           "Use Windows colors (requires restart of the program for all the "
           "changes to take effect.)"},
          {"playSound", "Play sound"},
          {"loggingConfiguration", "Configuration for automatic logging"},
          {"receiveFolderLabel", "Let clients send files into:"},
          {"browseReceiveFolder", "Browse..."},
          {"phonePages", "Pages that fit phone screens"},
          {"folderArchives", "Download a folder as one .zip file"},
          {"systemFileTypes", "Use this computer's list of file types"},
          {"useHttps", "Use HTTPS (encrypted)"},
          {"certificateFileLabel", "Certificate file (optional):"},
          {"keyFileLabel", "Key file (optional):"},
          {"browseKeyFile", "Browse..."},
          {"apply", "Apply"}}},
        {UiLanguage::German,
         preferences,
         "Präferenzen",
         {{"autoStart", "Fangen Sie automatisch an, kurz nach Programm zu dienen anfängt."},
          {"soundPathLabel", "Gewählter stichhaltiger Akte Weg (freier Raum für PC-Sprecher Ton):"},
          {"minimizationOptions", "Minimiertewahlen"},
          {"defaultFormat", "Rückstellung"},
          {"receiveFolderLabel", "Clients dürfen Dateien senden in:"},
          {"browseReceiveFolder", "Durchsuchen..."},
          {"phonePages", "Seiten für Telefonbildschirme"},
          {"folderArchives", "Einen Ordner als eine .zip-Datei herunterladen"},
          {"systemFileTypes", "Die Dateitypen-Liste dieses Computers verwenden"},
          {"useHttps", "HTTPS verwenden (verschlüsselt)"},
          {"certificateFileLabel", "Zertifikatsdatei (optional):"},
          {"keyFileLabel", "Schlüsseldatei (optional):"},
          {"browseCertificateFile", "Durchsuchen..."},
          {"cancel", "Abbrechen"},
          {"apply", "Übernehmen"}}},
        {UiLanguage::English,
         minimisation,
         "Minimization options",
         {{"minimizeOnClose", "Minimize on \"Close\" / \"X\", only exit when \"Exit\" is chosen."},
          {"systemTraySettings", "System Tray settings"}}},
        {UiLanguage::German,
         minimisation,
         "Minimiertewahlen",
         {{"minimizeOnClose",
           "Wenn \"X\" Taste betätigt wird, minimiert das Fenster, anstatt zu schließen."},
          {"hideWhenMinimized", "Taskbar ausblenden wenn minimiert, nur wenn minimiert."}}},
        {UiLanguage::English,
         logging,
         "Configuration for automatic logging",
         {{"secondsLabel", "second(s)."},
          {"tokenList",
           "%DAT = Date and Time\n%CIP = Client's IP address\n%CIPR = Reverse resolved CIP\n"
           "%RC = Response code\n%FR = File requested\n%UA = User-Agent\n%R = Referrer\n"
           "%E = Elapsed time\n%T = Data transferred\n\\r\\n = Compatible line break\n\n"
           "Notice: Parameters are Case Sensitive."}}},
        {UiLanguage::German,
         logging,
         "Automatische loggenkonfiguration",
         {{"logEveryLabel", "Aktualisieren Sie das Maschinenbordbuch alle"},
          {"chooseFile", "Wählen Akte"},
          {"logFormatGroup", "Maschinenbordbucheintragung Format"}}},
    };
    for (const Case& c : cases) {
        SettingsRecord settings = test::TestSettings(c.language);
        auto dialog = c.open(settings);
        QCOMPARE(dialog->windowTitle(), c.title);
        // Text is read from whichever of button, label or group box the control is; any other type
        // leaves it empty, which fails the comparison.
        for (const auto& [name, text] : c.controls) {
            QWidget* control = Find<QWidget>(*dialog, name);
            QString shown;
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                shown = button->text();
            } else if (auto* label = qobject_cast<QLabel*>(control)) {
                shown = label->text();
            } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
                shown = group->title();
            }
            QCOMPARE(shown, text);
        }
    }
}

// Fields use kDarkGreen as their base colour unless useWindowsColors is set, and the switch
// happens on Apply, not on ticking. Apply also stores the flag, so a logging dialog opened
// afterwards from the same settings is not dark. Clearing the flag makes a new one dark again.
void OptionDialogsTest::fieldsAreDarkUnlessThemeColours() {
    ConnectSound sound;
    SettingsRecord settings = test::TestSettings();
    PreferencesDialog dialog(settings, sound, nullptr);
    auto* format = Find<QLineEdit>(dialog, "dateTimeFormat");
    QCOMPARE(format->palette().color(QPalette::Base), kDarkGreen);
    Find<QCheckBox>(dialog, "useWindowsColors")->click();
    QCOMPARE(format->palette().color(QPalette::Base), kDarkGreen);  // until applied
    dialog.ApplyButton()->click();
    QVERIFY(format->palette().color(QPalette::Base) != kDarkGreen);

    LoggingDialog logging(settings, nullptr);
    QVERIFY(Find<QLineEdit>(logging, "logInterval")->palette().color(QPalette::Base) != kDarkGreen);
    settings.useWindowsColors = 0;
    LoggingDialog dark(settings, nullptr);
    for (const char* name : {"logFilePath", "logInterval", "logLineFormat"}) {
        // The Active group is named explicitly, because this dialog is never shown.
        QCOMPARE(Find<QLineEdit>(dark, name)->palette().color(QPalette::Active, QPalette::Base),
                 kDarkGreen);
    }
}

// scripts/screenshots.sh runs this under Xvfb with LF_SCREENSHOT_DIR set; the PNGs are looked at.
void OptionDialogsTest::screenshots() {
    // Skipped unless the environment names a folder. Each language writes one PNG per dialog,
    // named from the dialog and the language, for example preferences-german.png.
    const QString folder = qEnvironmentVariable("LF_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        QSKIP("LF_SCREENSHOT_DIR is not set");
    }
    ConnectSound sound;
    for (UiLanguage language : {UiLanguage::English, UiLanguage::German}) {
        const QString suffix = language == UiLanguage::German ? "german" : "english";
        SettingsRecord settings = test::TestSettings(language);
        settings.automaticLogging = 1;
        settings.logFilePath = "/home/user/Desktop/Lanternfield Web Server Connection Log.txt";
        settings.soundFile = kBuiltInSoundFile;
        // The vector owns the dialogs; Preferences goes in first, which is what makes the later
        // static_cast of front() valid.
        std::vector<std::pair<QString, std::unique_ptr<QDialog>>> dialogs;
        // HTTPS and a receive folder are filled in, so the picture shows those fields with values.
        OwnOptions own{.receiveFolder = "/home/user/Received from the phone",
                       .phonePages = true,
                       .useHttps = true,
                       .certificateFile = "/etc/ssl/certs/laptop.pem",
                       .keyFile = "/etc/ssl/private/laptop.key"};
        dialogs.emplace_back("preferences",
                             std::make_unique<PreferencesDialog>(settings, sound, nullptr, &own));
        dialogs.emplace_back("minimization-options",
                             std::make_unique<MinimisationDialog>(settings, nullptr));
        dialogs.emplace_back("logging-configuration",
                             std::make_unique<LoggingDialog>(settings, nullptr));
        for (auto& [name, dialog] : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // A short wait lets pending paint events run before the grab.
            QTest::qWait(100);
            QVERIFY(dialog->grab().save(QStringLiteral("%1/%2-%3.png").arg(folder, name, suffix)));
            dialog->hide();
        }
        // The question a missing receive folder brings at OK, drawn over Preferences.
        PreferencesDialog& preferences = static_cast<PreferencesDialog&>(*dialogs.front().second);
        preferences.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preferences));
        // A receive folder that does not exist makes OK ask a question in a modal box, which is
        // captured below.
        Find<QLineEdit>(preferences, "receiveFolder")
            ->setText(QStringLiteral("/nonexistent-lf/Received from the phone"));
        bool shot = false;
        // Queued before OK is clicked, because the click blocks inside the box's event loop; the
        // timer fires there 200 ms later. QVERIFY in the lambda returns only from the lambda, so
        // the later check of shot is what fails the test.
        QTimer::singleShot(200, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            QPixmap picture = preferences.grab();
            const QPixmap question = box->grab();
            QPainter painter(&picture);
            // Centres the question over Preferences: a 400-pixel-wide picture and a 200-pixel
            // question give x = 100, and likewise for height.
            const QRect at((picture.width() - question.width()) / 2,
                           (picture.height() - question.height()) / 2, question.width(),
                           question.height());
            painter.drawPixmap(at.topLeft(), question);
            painter.setPen(Qt::darkGray);  // the frame the window manager would draw
            // A stroked QRect is one pixel wider and taller than the rectangle, so this outline
            // lands just outside the pasted image on every side.
            painter.drawRect(at.adjusted(-1, -1, 0, 0));
            painter.end();
            shot = picture.save(
                QStringLiteral("%1/preferences-create-folder-%2.png").arg(folder, suffix));
            // No declines creating the folder and leaves Preferences open, which the checks after
            // the click rely on.
            box->button(QMessageBox::No)->click();
        });
        Find<QPushButton>(preferences, "ok")->click();
        QVERIFY(shot);
        QVERIFY(preferences.isVisible());  // a No keeps it open
        preferences.hide();
    }
}

QTEST_MAIN(OptionDialogsTest)
#include "option_dialogs_test.moc"
