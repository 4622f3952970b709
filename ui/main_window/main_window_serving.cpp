// The main window's serving controls: what it publishes to the engine, Start and Stop, the
// addresses it serves at, and the commands that change what is served.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

#include "app/machine_file_types.h"
#include "app/port_rule.h"
#include "app/qr_code.h"
#include "app/serving_options.h"
#include "platform/serving_urls.h"
#include "platform/text_template.h"
#include "server/receive/inbox.h"
#include "ui/common/background_task.h"
#include "ui/common/colours.h"
#include "ui/common/elided_label.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/main_window/access_commands.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/interface_list.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/share_window.h"

namespace lf::ui {

namespace {

constexpr int kPortRetryMs = 20;

}  // namespace

bool MainWindow::FilteringEnabled() const {
    return restrictByFiltering_->isChecked();
}

void MainWindow::EnableFiltering() {
    restrictByFiltering_->setChecked(true);  // published by the box's toggled handler
}

// The controls' values as the settings file keeps them.
void MainWindow::StoreServingControls(SettingsRecord& record) const {
    record.noFolderContents = noFolderContents_->isChecked() ? 1 : 0;
    record.noPathHacking = noPathHacking_->isChecked() ? 1 : 0;
    record.restrictByFiltering = restrictByFiltering_->isChecked() ? 1 : 0;
    record.connectSound = connectSound_->isChecked() ? 1 : 0;
    record.accessPasswordBox = password_->text().toStdString();
    record.serverName = serverName_->text().toStdString();
    record.servedFolder = folder_->text().toStdString();
    record.localInterface =
        interface_->currentIndex() >= 0 ? interface_->currentText().toStdString() : std::string();
    // Text that names no 16-bit number keeps the stored port rather than becoming another port;
    // Start refuses it, and 0, before anything listens.
    record.port = PortNumber(port_->text().toStdString()).value_or(record.port);
}

// The engine reads these for every client and request; it never waits for this thread. The
// settings record itself changes only when the window stores them.
void MainWindow::PublishControls() {
    SettingsRecord shown = settings_;
    StoreServingControls(shown);
    ServingOptions options = ServingOptionsFrom(shown, ownOptions_);
    options.https = servingIdentity_;
    controls_.Publish(std::move(options));
}

void MainWindow::PressStart() {
    if (server_.Running() || !start_->isEnabled()) {
        return;
    }
    if (!ParsePort(port_->text().toStdString())) {
        // The field keeps what was typed, so the user sees what to correct.
        ShowBox(this, {QMessageBox::Critical, Text(texts::kBadPortTitle, Language()),
                       Text(texts::kBadPort, Language()), QMessageBox::Ok});
        FocusPortField();
        return;
    }
    if (!ReceiveFolderUsable() || !AgreedToServeWholeMachine()) {
        return;
    }
    if (ownOptions_.systemFileTypes && !MachineFileTypes() && !noFileTypesSaid_) {
        noFileTypesSaid_ = true;
        std::fprintf(stderr, "lanternfield: %s\n", NoMachineFileTypesNote(Language()).c_str());
    }
    // Disabled at once, so a second press cannot start a second listener.
    start_->setEnabled(false);
    renewal_.reset();
    if (ownOptions_.useHttps) {
        StartWithHttps();
        return;
    }
    servingIdentity_.reset();
    StartServing();
}

void MainWindow::StartServing() {
    if (server_.Running()) {
        return;
    }
    PublishControls();
    start_->setEnabled(false);
    server_.Start();
}

// A receive folder that has gone or cannot be written is said at Start, not at the first upload.
bool MainWindow::ReceiveFolderUsable() {
    const std::string& folder = ownOptions_.receiveFolder;
    const std::optional<std::string> problem =
        folder.empty() ? std::nullopt : InboxFolderProblem(folder, Language());
    if (!problem) {
        return true;
    }
    const std::string text = FillTemplate(texts::kReceiveFolderProblem.In(Language()), {*problem});
    ShowBox(this, {QMessageBox::Critical, Text(texts::kReceiveFolderTitle, Language()),
                   PlainText(text), QMessageBox::Ok});
    return false;
}

// An empty folder serves every file this user can read: asked before the first such Start of
// the run, with No as the default, so that two presses of Enter never serve it. An automatic
// start serves it unasked only where a person once ticked that it may; otherwise the window
// comes up with the question rather than serving, or waiting, unseen.
bool MainWindow::AgreedToServeWholeMachine() {
    if (!folder_->text().isEmpty() || wholeMachineAgreed_) {
        return true;
    }
    if (startingAutomatically_ && ownOptions_.wholeMachineOnAutoStart) {
        return true;
    }
    if (startingAutomatically_ && (minimised_ || !isVisible())) {
        Restore();
    }
    const std::string_view password =
        password_->text().isEmpty() ? texts::kNoPasswordSet.In(Language()) : std::string_view();
    bool onAutoStart = ownOptions_.wholeMachineOnAutoStart;
    BoxRequest question{QMessageBox::Warning,
                        Text(texts::kWholeMachineTitle, Language()),
                        PlainText(FillTemplate(texts::kWholeMachine.In(Language()), {password})),
                        QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No,
                        Language(),
                        Text(texts::kWholeMachineOnAutoStart, Language()),
                        &onAutoStart};
    wholeMachineAgreed_ = ShowBox(this, question) == QMessageBox::Yes;
    // Only a Yes can allow it; a No takes an earlier allowance back.
    const bool allowed = wholeMachineAgreed_ && onAutoStart;
    if (allowed != ownOptions_.wholeMachineOnAutoStart) {
        ownOptions_.wholeMachineOnAutoStart = allowed;
        if (!ownOptionsPath_.empty()) {
            SaveOwnOptions(ownOptions_, ownOptionsPath_);
        }
    }
    return wholeMachineAgreed_;
}

void MainWindow::PressStop() {
    stop_->setEnabled(false);
    server_.Stop();
}

void MainWindow::SetListening(bool listening) {
    listening_ = listening;
    if (!listening) {
        renewal_.reset();
    }
    for (QWidget* control : std::initializer_list<QWidget*>{refreshList_, interface_, port_,
                                                            interfaceLabel_, portSeparator_}) {
        control->setEnabled(!listening);
    }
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
    return platform::ServingUrls(
        interface_->currentText().toStdString(), *port,
        servingIdentity_ ? platform::UrlScheme::Https : platform::UrlScheme::Http);
}

void MainWindow::ShowServingUrls() {
    const std::vector<std::string> urls = ServingUrlList();
    if (listening_ && urls.empty()) {
        // The listener reports listening a moment before its port can be asked for.
        QTimer::singleShot(kPortRetryMs, this, &MainWindow::ShowServingUrls);
        return;
    }
    shareUrl_->setText(QString::fromStdString(AddressForCode(urls)));
    if (shareWindow_ != nullptr) {
        shareWindow_->SetUrls(urls);
        shareWindow_->SetFingerprint(ServedFingerprint());
    }
    ShowReceiving();
}

// Where clients' files go, while they may send them.
void MainWindow::ShowReceiving() {
    const std::string& folder = ownOptions_.receiveFolder;
    const bool receiving = listening_ && !folder.empty();
    receiving_->SetFullText(
        receiving ? PlainText(FillTemplate(texts::kReceivingInto.In(Language()), {folder}))
                  : QString());
    receiving_->setVisible(receiving);
}

void MainWindow::OpenShare() {
    if (shareWindow_ == nullptr) {
        shareWindow_ = new ShareWindow(Language(), !UseThemeColours(settings_), this);
        shareWindow_->setAttribute(Qt::WA_DeleteOnClose);
        shareWindow_->SetUrls(ServingUrlList());
        shareWindow_->SetFingerprint(ServedFingerprint());
    }
    shareWindow_->show();
    shareWindow_->raise();
    shareWindow_->activateWindow();
}

void MainWindow::UpdateServingState() {
    start_->setEnabled(!listening_ && !server_.Running() && !httpsCheckRunning_);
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
    folder_->setText(QDir::toNativeSeparators(chosen));
    PublishControls();
}

void MainWindow::RefreshInterfaces() {
    FillInterfaces(interface_->currentIndex() >= 0 ? interface_->currentText() : QString(), false);
}

// The host name's look-up may take seconds: it runs on a worker while the list and its button
// wait, and the entries come back here.
void MainWindow::FillInterfaces(const QString& remembered, bool opening) {
    interfaceLookUpRunning_ = true;
    refreshList_->setEnabled(false);
    interface_->setEnabled(false);
    RunInBackground<InterfaceEntries>(
        this, LocalInterfaceEntries, [this, remembered, opening](const InterfaceEntries& entries) {
            interfaceLookUpRunning_ = false;
            refreshList_->setEnabled(!listening_);
            interface_->setEnabled(!listening_);
            QSignalBlocker quiet(interface_);
            interface_->clear();
            interface_->addItems(entries.entries);
            interface_->setCurrentIndex(ChooseInterfaceEntry(entries, remembered));
            if (opening && entries.resolved && interface_->currentIndex() < 0) {
                interface_->setCurrentIndex(0);
            }
            quiet.unblock();
            PublishControls();
        });
}

void MainWindow::SetPasswordCommand() {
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
        password_->setText(fields.passwordDigest);
        PublishControls();
    }
}

void MainWindow::AutoClearToggled() {
    const bool on = autoClearFinished_->isChecked();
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

}  // namespace lf::ui
