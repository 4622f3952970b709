/*
 * Main server window. The constructor builds the controls and fills them from the settings record,
 * and only then connects their signals. After that, every control change republishes a full
 * ServingOptions snapshot through controls_, which the engine reads. Start and Stop go to server_,
 * and listening state arrives through SetListening, which locks the address controls and shows the
 * serving URLs. The interface list is filled by a background look-up. A timer polls the server for
 * connect sounds. Closing, Exit and session signals all end in CloseForGood, which saves settings
 * once and emits closedForGood.
 */
#include "ui/main_window.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/qr_code.h"
#include "platform/serving_urls.h"
#include "ui/application_icon.h"
#include "ui/background_task.h"
#include "ui/colours.h"
#include "ui/connect_sound.h"
#include "ui/connection_view.h"
#include "ui/interface_list.h"
#include "ui/message_box.h"
#include "ui/text_window.h"
#include "ui/texts.h"
#include "ui/tray_icon.h"

namespace lf::ui {

namespace {

// All startup single-shot timers share this delay, so they fire in the order they are armed.
constexpr int kOnceDelayMs = 10;
// With 100 idle polls at 10 ms, the sound poll stops after about one second without a sound.
constexpr int kSoundPollMs = 10;
// Polls without a sound to play before the poll rests until the list changes again.
constexpr int kSoundPollsBeforeRest = 100;
// Retry interval while the listener is up but its port cannot be read yet.
constexpr int kPortRetryMs = 20;

QString FromStd(const std::string& text) {
    return QString::fromStdString(text);
}

// Settings hold longer arrays than the list's columns; only the first kColumnCount values are
// taken, so N must be at least kColumnCount.
template <size_t N>
std::array<int, kColumnCount> FirstColumns(const std::array<int32_t, N>& stored) {
    std::array<int, kColumnCount> first{};
    std::copy_n(stored.begin(), kColumnCount, first.begin());
    return first;
}

// The port field as a port to listen on; nothing for 0, a number above 65535 or no number.
std::optional<uint16_t> PortOf(const QString& text) {
    bool number = false;
    // "8080" gives 8080; "0", "70000" and "80a" give nothing, the last because toUInt reports
    // failure.
    const uint value = text.toUInt(&number);
    if (!number || value == 0 || value > 65535) {
        return std::nullopt;
    }
    return static_cast<uint16_t>(value);
}

}  // namespace

MainWindow::MainWindow(MainWindowParts parts, QWidget* parent)
    : QDialog(parent),
      settings_(parts.settings),
      connections_(parts.list),
      controls_(parts.controls),
      server_(parts.server),
      saveSettings_(std::move(parts.saveSettings)),
      flags_(parts.flags),
      ownOptionsPath_(std::move(parts.ownOptionsPath)),
      ownOptions_(ownOptionsPath_.empty() ? OwnOptions{} : LoadOwnOptions(ownOptionsPath_)),
      trayAvailable_(std::move(parts.trayAvailable)),
      prompter_(DialogPrompter(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ApplicationIcon());
    // Controls are filled from settings before ConnectControls, so setting them here fires none of
    // the handlers.
    CreateControls();
    BuildLayout();
    SetTexts();
    LoadFromSettings();
    ApplyColours();
    ConnectControls();
    // A row's terminate action asks the server to end that connection by its number.
    list_->SetTerminateHandler(
        [this](uint32_t number) { server_.RequestTermination(number, false); });

    sound_ = new ConnectSound(this);
    soundPoll_ = new QTimer(this);
    connect(soundPoll_, &QTimer::timeout, this, &MainWindow::PollConnectSound);
    // Any sound request left from before this window is discarded, so opening plays nothing.
    server_.TakeConnectSoundPending();  // a fresh start: nothing is pending
    soundPoll_->start(kSoundPollMs);
    // A client's row reaches the list right after its sound is asked for.
    connect(&list_->Model(), &ConnectionModel::changed, this, &MainWindow::WakeSoundPoll);
    SetUpTray();

    // At least 860 by 600; RestoreWindow later makes this size the minimum.
    resize(qMax(sizeHint().width(), 860), qMax(sizeHint().height(), 600));
    // The engine has the current options before any Start, including one armed by the startup
    // timers.
    PublishControls();
    ArmStartupTimers();
}

MainWindow::~MainWindow() = default;

UiLanguage MainWindow::Language() const {
    return settings_.interfaceLanguage;
}

void MainWindow::LoadFromSettings() {
    noReverseResolve_->setChecked(settings_.noReverseResolve != 0);
    autoClearFinished_->setChecked(settings_.autoClearFinished != 0);
    restrictByFiltering_->setChecked(settings_.restrictByFiltering != 0);
    noFolderContents_->setChecked(settings_.noFolderContents != 0);
    noPathHacking_->setChecked(settings_.noPathHacking != 0);
    connectSound_->setChecked(settings_.connectSound != 0);
    password_->setText(FromStd(settings_.accessPasswordBox));
    serverName_->setText(FromStd(settings_.serverName));
    folder_->setText(FromStd(settings_.servedFolder));
    // Called directly because its signal is not connected yet: it writes the setting, hides or
    // shows the Clear button, clears finished rows and publishes.
    AutoClearToggled();

    // Until the machine's addresses are known the box holds the stored interface, so that Start
    // meanwhile serves where it did.
    const QString stored = FromStd(settings_.localInterface);
    // The provisional list holds only the stored interface; FillInterfaces replaces it once the
    // look-up returns.
    const InterfaceEntries provisional =
        MakeInterfaceEntries(stored.isEmpty() ? QStringList() : QStringList{stored}, true);
    interface_->addItems(provisional.entries);
    interface_->setCurrentIndex(ChooseInterfaceEntry(provisional, stored));
    FillInterfaces(stored, true);
    port_->setText(QString::number(settings_.port));

    list_->ApplyColumnOrder(FirstColumns(settings_.columnOrder));
    list_->ApplyColumnWidths(FirstColumns(settings_.columnWidths));
}

void MainWindow::ConnectControls() {
    connect(start_, &QPushButton::clicked, this, &MainWindow::PressStart);
    connect(stop_, &QPushButton::clicked, this, &MainWindow::PressStop);
    // Finished connections are cleared and the model drained so the rows leave the list at once.
    connect(clearFinished_, &QPushButton::clicked, this, [this] {
        connections_.ClearFinished();
        list_->Model().Drain();
    });
    connect(chooseFolder_, &QPushButton::clicked, this, &MainWindow::ChooseFolder);
    connect(setName_, &QPushButton::clicked, this, &MainWindow::SetServerNameCommand);
    connect(setPassword_, &QPushButton::clicked, this, &MainWindow::SetPasswordCommand);
    connect(refreshList_, &QPushButton::clicked, this, &MainWindow::RefreshInterfaces);
    connect(help_, &QPushButton::clicked, this, &MainWindow::ShowHelp);
    connect(preferences_, &QPushButton::clicked, this, &MainWindow::preferencesRequested);
    connect(about_, &QPushButton::clicked, this, &MainWindow::aboutRequested);
    connect(share_, &QPushButton::clicked, this, &MainWindow::OpenShare);
    connect(setFilters_, &QPushButton::clicked, this, &MainWindow::setFiltersRequested);
    connect(autoClearFinished_, &QCheckBox::clicked, this, &MainWindow::AutoClearToggled);
    connect(noReverseResolve_, &QCheckBox::clicked, this, &MainWindow::NoReverseResolveToggled);
    // These four only publish; the auto-clear and reverse-resolve boxes use handlers that also
    // write settings_.
    for (QCheckBox* box :
         {noFolderContents_, noPathHacking_, restrictByFiltering_, connectSound_}) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::PublishControls);
    }
    connect(interface_, &QComboBox::currentIndexChanged, this, &MainWindow::PublishControls);
    // A non-numeric port publishes as 0, since toUInt returns 0 on failure; PressStart checks the
    // port before starting.
    connect(port_, &QLineEdit::textChanged, this, &MainWindow::PublishControls);
}

void MainWindow::ApplyColours() {
    const bool dark = !UseThemeColours(settings_);
    for (QWidget* field :
         std::initializer_list<QWidget*>{folder_, serverName_, port_, password_, interface_}) {
        ApplyFieldColours(field, dark);
    }
    list_->SetDarkColours(dark);
}

void MainWindow::ApplySettingsChanged() {
    // The tray icon is taken down and re-added only when always shown, so it follows the new
    // settings.
    tray_->RemoveUnlessAlwaysShown();
    ApplyColours();
    PublishControls();
    update();
    if (tray_->AlwaysShown()) {
        tray_->AddOrUpdate();
    }
}

bool MainWindow::FilteringEnabled() const {
    return restrictByFiltering_->isChecked();
}

void MainWindow::EnableFiltering() {
    // setChecked emits toggled only on a change; if the box is already checked nothing new needs
    // publishing.
    restrictByFiltering_->setChecked(true);  // published by the box's toggled handler
}

// The engine reads these for every client and request; it never waits for this thread.
void MainWindow::PublishControls() {
    // Settings supply the values with no control here; every control's current state then
    // overrides its field.
    ServingOptions options = ServingOptionsFrom(settings_);
    options.servedFolder = folder_->text().toStdString();
    options.serverName = serverName_->text().toStdString();
    // The password box holds the digest, not the typed password.
    options.passwordDigest = password_->text().toStdString();
    options.noFolderContents = noFolderContents_->isChecked();
    options.noPathHacking = noPathHacking_->isChecked();
    options.restrictByFiltering = restrictByFiltering_->isChecked();
    options.connectSound = connectSound_->isChecked();
    options.localInterface = interface_->currentText().toStdString();
    options.port = port_->text().toUInt();
    options.byteRanges = ownOptions_.byteRanges;
    controls_.Publish(std::move(options));
}

// The timers below share kOnceDelayMs and fire as armed: restore, auto-start, notice, then
// openingDone_.
void MainWindow::ArmStartupTimers() {
    QTimer::singleShot(kOnceDelayMs, this, &MainWindow::RestoreWindow);
    if (settings_.autoStart != 0 || flags_.autoStart) {
        QTimer::singleShot(kOnceDelayMs, this, &MainWindow::PressStart);
    }
    if (settings_.firstRunDone == 0) {
        // Marked at once, so the notice appears only on the first run that gets this far.
        settings_.firstRunDone = 1;
        // The notice is skipped when options were given, unless the installer called the program.
        if (!flags_.anyOptionGiven || flags_.calledFromInstaller) {
            QTimer::singleShot(kOnceDelayMs, this, &MainWindow::ShowImportantNotice);
        }
    }
    // Armed last, so it fires after the others.
    QTimer::singleShot(kOnceDelayMs, this, [this] { openingDone_ = true; });
}

void MainWindow::RestoreWindow() {
    // The designed size is the smallest the window may become.
    setMinimumSize(size());
    // The stored rectangle includes the frame, whose size is known only once it is on.
    WhenFramed(*this, [this] { PlaceRestoredWindow(); });
}

void MainWindow::PlaceRestoredWindow() {
    // placement_ positions the frame from the stored rectangle; maximising comes after, so the
    // restored rectangle stays the one stored.
    placement_.MoveToStoredRect(*this, settings_.windowRect);
    if (settings_.windowMaximized != 0) {
        showMaximized();
    }
    layoutReady_ = true;
    // The list's scroll range follows its width, which is known once the window has its size.
    QTimer::singleShot(0, this, [this] {
        list_->SetHorizontalScrollPosition(static_cast<int>(settings_.logListScrollPosition));
    });
    if (settings_.startMinimized != 0 || flags_.startMinimized) {
        // Minimised after placement, so a later restore shows the window where it was stored.
        Minimise();
    }
}

void MainWindow::ShowImportantNotice() {
    ShowBox(this, {QMessageBox::Information, Text(texts::kImportantNoticeTitle, Language()),
                   Text(texts::kImportantNotice, Language()), QMessageBox::Ok});
}

void MainWindow::PressStart() {
    // Ignored while running or while the button is off, so a startup timer and a click cannot both
    // start.
    if (server_.Running() || !start_->isEnabled()) {
        return;
    }
    if (!PortOf(port_->text())) {
        // The field keeps what was typed, so the user sees what to correct.
        ShowBox(this, {QMessageBox::Critical, Text(texts::kBadPortTitle, Language()),
                       Text(texts::kBadPort, Language()), QMessageBox::Ok});
        FocusPortField();
        return;
    }
    // The engine gets the current controls before Start reads them.
    PublishControls();
    // Disabled at once, so a second press cannot start a second listener.
    start_->setEnabled(false);
    server_.Start();
}

void MainWindow::PressStop() {
    stop_->setEnabled(false);
    server_.Stop();
}

void MainWindow::SetListening(bool listening) {
    listening_ = listening;
    for (QWidget* control : std::initializer_list<QWidget*>{refreshList_, interface_, port_,
                                                            interfaceLabel_, portSeparator_}) {
        control->setEnabled(!listening);
    }
    // A look-up in progress keeps the list and its button disabled whatever the listening state.
    if (interfaceLookUpRunning_) {
        refreshList_->setEnabled(false);
        interface_->setEnabled(false);
    }
    stop_->setEnabled(listening);
    UpdateServingState();
    ShowServingUrls();
}

std::vector<std::string> MainWindow::ServingUrlList() const {
    // The bound port: the field may say 0 (any free port).
    const std::optional<uint16_t> port =
        listening_ ? server_.WaitUntilListening(std::chrono::milliseconds(0)) : std::nullopt;
    if (!port) {
        return {};
    }
    return platform::ServingUrls(interface_->currentText().toStdString(), *port);
}

void MainWindow::ShowServingUrls() {
    const std::vector<std::string> urls = ServingUrlList();
    // While listening, an empty URL list is retried every 20 ms until the port can be read.
    if (listening_ && urls.empty()) {
        // The listener reports listening a moment before its port can be asked for.
        QTimer::singleShot(kPortRetryMs, this, &MainWindow::ShowServingUrls);
        return;
    }
    // AddressForCode picks the address shown from the URL list; an empty list comes from a stopped
    // server.
    shareUrl_->setText(QString::fromStdString(AddressForCode(urls)));
    if (shareWindow_ != nullptr) {
        shareWindow_->SetUrls(urls);
    }
}

void MainWindow::OpenShare() {
    // Created on first use and then reused; later calls only bring it forward.
    if (shareWindow_ == nullptr) {
        shareWindow_ = new ShareWindow(Language(), !UseThemeColours(settings_), this);
        shareWindow_->setAttribute(Qt::WA_DeleteOnClose);
        shareWindow_->SetUrls(ServingUrlList());
    }
    shareWindow_->show();
    shareWindow_->raise();
    shareWindow_->activateWindow();
}

void MainWindow::UpdateServingState() {
    // Start is available only when the window is not listening and the server is not running.
    start_->setEnabled(!listening_ && !server_.Running());
}

void MainWindow::FocusPortField() {
    UpdateServingState();
    activateWindow();
    port_->setFocus(Qt::OtherFocusReason);
    port_->selectAll();
}

void MainWindow::ChooseFolder() {
    QString start = folder_->text().isEmpty() ? QDir::homePath() : folder_->text();
    QString chosen =
        QFileDialog::getExistingDirectory(this, Text(texts::kChooseAFolder, Language()), start);
    if (chosen.isEmpty()) {
        return;
    }
    // A chosen folder is published at once; cancelling leaves the field as it was.
    folder_->setText(QDir::toNativeSeparators(chosen));
    PublishControls();
}

void MainWindow::RefreshInterfaces() {
    // With no selection the look-up has nothing to reselect.
    FillInterfaces(interface_->currentIndex() >= 0 ? interface_->currentText() : QString(), false);
}

// The host name's look-up may take seconds: it runs on a worker while the list and its button
// wait, and the entries come back here.
void MainWindow::FillInterfaces(const QString& remembered, bool opening) {
    // SetListening reads this flag so it does not enable the list while the look-up runs.
    interfaceLookUpRunning_ = true;
    refreshList_->setEnabled(false);
    interface_->setEnabled(false);
    RunInBackground<InterfaceEntries>(
        this, LocalInterfaceEntries, [this, remembered, opening](const InterfaceEntries& entries) {
            interfaceLookUpRunning_ = false;
            // On return the controls come back only if no listener holds them.
            refreshList_->setEnabled(!listening_);
            interface_->setEnabled(!listening_);
            // Clearing and refilling would emit currentIndexChanged several times; blocked, the
            // box publishes once at the end.
            QSignalBlocker quiet(interface_);
            interface_->clear();
            interface_->addItems(entries.entries);
            interface_->setCurrentIndex(ChooseInterfaceEntry(entries, remembered));
            // On opening, a resolved list without the stored interface falls back to its first
            // entry.
            if (opening && entries.resolved && interface_->currentIndex() < 0) {
                interface_->setCurrentIndex(0);
            }
            quiet.unblock();
            PublishControls();
        });
}

void MainWindow::SetPasswordCommand() {
    // The dialog edits a copy; the boxes change only when SetPassword returns true.
    AccessFields fields{serverName_->text(), password_->text()};
    if (SetPassword(this, prompter_, Language(), !UseThemeColours(settings_), fields)) {
        password_->setText(fields.passwordDigest);
        PublishControls();
    }
}

void MainWindow::SetServerNameCommand() {
    AccessFields fields{serverName_->text(), password_->text()};
    if (SetServerName(this, prompter_, Language(), !UseThemeColours(settings_), fields)) {
        serverName_->setText(fields.serverName);
        // Both boxes are written back from what SetServerName left in the fields.
        password_->setText(fields.passwordDigest);
        PublishControls();
    }
}

void MainWindow::ShowHelp() {
    // Only one help window is open at a time; F1 or Help again brings it forward.
    if (helpWindow_ != nullptr) {
        helpWindow_->raise();
        helpWindow_->activateWindow();
        return;
    }
    helpWindow_ = CreateHelpWindow(this, Language(), !UseThemeColours(settings_));
    helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow_->open();
}

void MainWindow::AutoClearToggled() {
    const bool on = autoClearFinished_->isChecked();
    // The setting is written at once, not only when settings are stored.
    settings_.autoClearFinished = on ? 1 : 0;
    if (on) {
        connections_.ClearFinished();
        list_->Model().Drain();
    }
    clearFinished_->setVisible(!on);
    PublishControls();
}

void MainWindow::NoReverseResolveToggled() {
    settings_.noReverseResolve = noReverseResolve_->isChecked() ? 1 : 0;
    PublishControls();
}

void MainWindow::PollConnectSound() {
    if (server_.TakeConnectSoundPending()) {
        sound_->Play(FromStd(settings_.soundFile));
        soundIdlePolls_ = 0;
    } else if (++soundIdlePolls_ >= kSoundPollsBeforeRest) {
        soundPoll_->stop();  // an idle window should not wake a hundred times a second
    }
}

void MainWindow::WakeSoundPoll() {
    // Restarting also polls at once, so a sound asked for just before the row arrived is not held
    // back a whole interval.
    soundIdlePolls_ = 0;
    if (!soundPoll_->isActive()) {
        soundPoll_->start(kSoundPollMs);
        PollConnectSound();
    }
}

void MainWindow::Exit() {
    // A second Exit, for example aboutToQuit after a quit signal, does nothing.
    if (closedForGood_) {
        return;
    }
    // Makes closeEvent accept even when minimising on close.
    exitRequested_ = true;
    close();
    if (!closedForGood_) {
        CloseForGood();  // a hidden window is not always sent the close event
    }
}

void MainWindow::SaveSettingsNow() {
    StoreIntoSettings();
    // The save callback may be empty; settings_ is still updated.
    if (saveSettings_) {
        saveSettings_();
    }
}

void MainWindow::StoreIntoSettings() {
    settings_.windowMaximized = (windowState() & Qt::WindowMaximized) ? 1 : 0;
    // The rectangle of the restored window, so a maximised window keeps its normal place.
    settings_.windowRect = placement_.RestoredFrameRect(*this);
    settings_.noReverseResolve = noReverseResolve_->isChecked() ? 1 : 0;
    settings_.autoClearFinished = autoClearFinished_->isChecked() ? 1 : 0;
    settings_.restrictByFiltering = restrictByFiltering_->isChecked() ? 1 : 0;
    settings_.noFolderContents = noFolderContents_->isChecked() ? 1 : 0;
    settings_.noPathHacking = noPathHacking_->isChecked() ? 1 : 0;
    settings_.connectSound = connectSound_->isChecked() ? 1 : 0;
    settings_.accessPasswordBox = password_->text().toStdString();
    settings_.serverName = serverName_->text().toStdString();
    settings_.servedFolder = folder_->text().toStdString();
    settings_.localInterface =
        interface_->currentIndex() >= 0 ? interface_->currentText().toStdString() : std::string();
    // A number above 65535 does not fit the stored 16 bits: the stored port stays as it was
    // rather than becoming another port.
    bool number = false;
    const uint port = port_->text().toUInt(&number);
    // "70000" or "abc" leave the stored port untouched.
    if (number && port <= 65535) {
        settings_.port = static_cast<uint16_t>(port);
    }
    settings_.logListScrollPosition = static_cast<uint32_t>(list_->HorizontalScrollPosition());
    const auto order = list_->ColumnOrder();
    const auto widths = list_->ColumnWidths();
    // Copies as many values as the list has columns into the start of the longer stored arrays.
    std::copy(order.begin(), order.end(), settings_.columnOrder.begin());
    std::copy(widths.begin(), widths.end(), settings_.columnWidths.begin());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only the tray menu's Exit ends a program that minimises on close: without that menu the
    // close box closes.
    const bool trayMenuExists = settings_.trayIcon != 0 && tray_->Available();
    // The close box minimises only with the setting on, a tray menu to exit from, and no Exit
    // under way.
    if (settings_.minimizeOnClose != 0 && trayMenuExists && !exitRequested_ && !closedForGood_) {
        event->ignore();
        Minimise();
        return;
    }
    event->accept();
    if (!closedForGood_) {
        CloseForGood();
    }
}

void MainWindow::CloseForGood() {
    // Set before saving and emitting, so a close or Exit reached while these run does not repeat
    // them.
    closedForGood_ = true;
    exitRequested_ = false;
    SaveSettingsNow();
    tray_->Remove();
    // The desktop program connects this to QApplication::quit.
    emit closedForGood();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape never closes the main window.
            if (settings_.minimizeOnEscape != 0) {
                Minimise();
            }
            event->accept();
            return;
        case Qt::Key_F1:
            ShowHelp();
            event->accept();
            return;
        default:
            // Other keys keep QDialog's handling, such as Enter for a default button.
            QDialog::keyPressEvent(event);
    }
}

// Left empty so QDialog's default reject, which would hide the window, does nothing.
void MainWindow::reject() {
    // Only Escape reaches here in a dialog; it is handled in keyPressEvent.
}

}  // namespace lf::ui
