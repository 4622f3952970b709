#pragma once
// The program's main window: the connection log, every serving option as a control, Start and
// Stop, and the small commands that have no dialog of their own. It works on the settings record
// that start-up lends it and publishes its serving controls to the engine on every change.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/identity_renewal.h"
#include "app/own_options.h"
#include "app/settings_record.h"
#include "connlog/connection_list.h"
#include "server/common/serving_controls.h"
#include "server/intake/server.h"
#include "ui/main_window/access_commands.h"
#include "ui/main_window/share_window.h"
#include "ui/main_window/text_window.h"
#include "ui/main_window/window_placement.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lf::ui {

class ElidedLabel;

class ConnectSound;
class ConnectionView;
class TrayIcon;

// What the command line asked of the main window.
struct StartFlags {
    bool startMinimized = false;
    bool autoStart = false;
    bool calledFromInstaller = false;
    bool anyOptionGiven = false;
};

struct MainWindowParts {
    SettingsRecord& settings;
    ConnectionList& list;
    ServingControls& controls;
    Server& server;
    std::function<void()> saveSettings;  // writes the settings file
    StartFlags flags;
    // Our own options file as read at start, and where Preferences' Apply writes it; empty: the
    // defaults, never written.
    OwnOptions ownOptions{};
    std::string ownOptionsPath{};
    // Whether the desktop has a tray; empty: ask the desktop.
    std::function<bool()> trayAvailable{};
};

class MainWindow : public QDialog {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowParts parts, QWidget* parent = nullptr);
    ~MainWindow() override;

    // UI thread, on behalf of the engine's listener.
    void FocusPortField();
    void SetListening(bool listening);
    // Enables Start again once a failed start has been reported.
    void UpdateServingState();

    void PressStart();
    void PressStop();
    // Every path that minimises the window comes here.
    virtual void Minimise();
    // Every path that restores it: the taskbar, the tray menu and the icon.
    void Restore();
    bool Minimised() const { return minimised_; }
    // Preferences, modal over the window; what it applies takes effect at once.
    void OpenPreferences();
    // The Share window, one at a time, modeless; it follows Start and Stop while open.
    void OpenShare();
    // Every address a client can open while listening (loopback last); none while stopped.
    std::vector<std::string> ServingUrlList() const;
    ShareWindow* Share() const { return shareWindow_; }
    // Closes the program from the tray menu's Exit: never minimises instead. Also what a quit
    // signal or the end of the session does; a second call does nothing.
    void Exit();
    // The session manager asks to keep the user's state: the settings file is written now.
    void SaveSettingsNow();
    // Copies the controls, the placement and the list layout into the settings record.
    void StoreIntoSettings();
    // The settings changed elsewhere (Preferences): colours and published options follow.
    void ApplySettingsChanged();
    // "Restrict client access by filtering.": whether it is ticked, and ticking it as a click
    // does, so the engine consults the rules from the next client on.
    bool FilteringEnabled() const;
    void EnableFiltering();

    ConnectionView* List() const { return list_; }
    TextWindow* HelpWindow() const { return helpWindow_; }
    void SetValuePrompter(ValuePrompter prompter) { prompter_ = std::move(prompter); }
    // True once the window has been restored and laid out after opening.
    bool LayoutReady() const { return layoutReady_; }
    // True while the interface list's look-up runs; the list and its button wait meanwhile.
    bool InterfaceLookUpRunning() const { return interfaceLookUpRunning_; }
    // True once every one-shot of the opening (restore, auto start, first-run notice) has run.
    bool OpeningDone() const { return openingDone_; }
    TrayIcon& Tray() { return *tray_; }
    ConnectSound& Sound() { return *sound_; }
    // Whether the About box is open, asked by the tray's clicks and menu. Until a query is set
    // the answer is "not open".
    void SetAboutOpenQuery(std::function<bool()> query) { aboutOpen_ = std::move(query); }
    bool AboutOpen() const { return aboutOpen_ && aboutOpen_(); }
    // A window that would not fit a screen this wide (a 1,024-pixel one in German) takes the
    // narrower arrangement; a wide screen keeps the wide one. Opening asks the window's screen.
    void FitScreenWidth(int available);
    bool Narrow() const { return narrow_; }

signals:
    // The window has stored the settings and the program is to end.
    void closedForGood();
    void preferencesRequested();
    void aboutRequested();
    void setFiltersRequested();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    // The window's life (main_window.cpp) and its controls' layout (main_window_layout.cpp).
    void CreateControls();
    void BuildLayout();
    void Arrange(bool narrow);
    void SetTexts();
    void LoadFromSettings();
    void ConnectControls();
    void ApplyColours();
    void ShowHelp();
    void CloseForGood();
    UiLanguage Language() const;
    // Serving controls and publishing (main_window_serving.cpp).
    void StoreServingControls(SettingsRecord& record) const;
    void PublishControls();
    void ChooseFolder();
    void RefreshInterfaces();
    void FillInterfaces(const QString& remembered, bool opening);
    void SetPasswordCommand();
    void SetServerNameCommand();
    void AutoClearToggled();
    void NoReverseResolveToggled();
    void ShowServingUrls();
    void ShowReceiving();
    // Timers and sound (main_window_timers.cpp).
    void ArmStartupTimers();
    void RestoreWindow();
    void PlaceRestoredWindow();
    void ShowImportantNotice();
    bool ReceiveFolderUsable();
    bool AgreedToServeWholeMachine();
    // Over HTTPS the identity is read (or made) away from this thread, and serving starts when
    // it is there (main_window_https.cpp).
    void StartWithHttps();
    void StartServing();
    void KeepIdentityRenewed();
    void ServeRenewedIdentity(std::shared_ptr<const tls::TlsIdentity> renewed);
    std::string ServedFingerprint() const;
    void SetUpSound();
    void PollConnectSound();
    void WakeSoundPoll();
    // Tray and minimise (main_window_tray.cpp).
    void SetUpTray();
    void NoteMinimised();
    void HideIntoTray();
    void FollowTray(bool available);
    void TrayClicked();

    SettingsRecord& settings_;
    ConnectionList& connections_;
    ServingControls& controls_;
    Server& server_;
    std::function<void()> saveSettings_;
    StartFlags flags_;
    std::string ownOptionsPath_;
    OwnOptions ownOptions_;
    std::function<bool()> trayAvailable_;
    ValuePrompter prompter_;
    WindowPlacement placement_;

    bool listening_ = false;
    bool exitRequested_ = false;
    bool closedForGood_ = false;
    bool openingDone_ = false;
    bool layoutReady_ = false;
    bool interfaceLookUpRunning_ = false;
    bool wholeMachineAgreed_ = false;
    bool httpsCheckRunning_ = false;
    // What HTTPS serves with since the last Start; null: plain HTTP. A change of the HTTPS
    // options takes effect at the next Start.
    std::shared_ptr<const tls::TlsIdentity> servingIdentity_;
    std::unique_ptr<IdentityRenewal> renewal_;
    // A missing list of file types is said once a run, on standard error (the program's log).
    bool noFileTypesSaid_ = false;
    // The Start in progress was pressed by the start-up timer, not by a person.
    bool startingAutomatically_ = false;
    bool minimised_ = false;
    bool wasMaximised_ = false;
    bool narrow_ = false;
    std::function<bool()> aboutOpen_;

    ConnectionView* list_ = nullptr;
    QLabel* listLabel_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* clearFinished_ = nullptr;
    QLabel* folderLabel_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* chooseFolder_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* serverName_ = nullptr;
    QPushButton* setName_ = nullptr;
    QLabel* interfaceLabel_ = nullptr;
    QPushButton* refreshList_ = nullptr;
    QComboBox* interface_ = nullptr;
    QLabel* portSeparator_ = nullptr;
    QLineEdit* port_ = nullptr;
    QPushButton* preferences_ = nullptr;
    QPushButton* about_ = nullptr;
    QPushButton* help_ = nullptr;
    QGroupBox* restrictions_ = nullptr;
    QCheckBox* noFolderContents_ = nullptr;
    QCheckBox* noPathHacking_ = nullptr;
    QCheckBox* restrictByFiltering_ = nullptr;
    QPushButton* setFilters_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QPushButton* setPassword_ = nullptr;
    QCheckBox* noReverseResolve_ = nullptr;
    QCheckBox* autoClearFinished_ = nullptr;
    QCheckBox* connectSound_ = nullptr;
    QPushButton* share_ = nullptr;
    QLabel* shareUrl_ = nullptr;
    ElidedLabel* receiving_ = nullptr;
    QGridLayout* commandGrid_ = nullptr;
    QGridLayout* filterGrid_ = nullptr;

    ConnectSound* sound_ = nullptr;
    QTimer* soundPoll_ = nullptr;
    int soundIdlePolls_ = 0;
    TrayIcon* tray_ = nullptr;
    QPointer<TextWindow> helpWindow_;
    QPointer<ShareWindow> shareWindow_;
};

}  // namespace lf::ui
