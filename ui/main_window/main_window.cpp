/*
 * Runs the main window's life from building to closing. The constructor creates the controls, lays
 * them out, sets their texts, loads the settings record into them, colours and connects them in
 * that order, then sets up sound and the tray, fits the screen, publishes the controls and arms
 * the start-up timers. Closing runs through closeEvent, Exit and CloseForGood, which share
 * exitRequested_ and closedForGood_, so these paths store and save the settings and emit
 * closedForGood only once. Escape and F1 are taken in keyPressEvent, and reject does nothing.
 */
#include "ui/main_window/main_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "ui/common/application_icon.h"
#include "ui/common/colours.h"
#include "ui/common/message_box.h"
#include "ui/common/texts.h"
#include "ui/main_window/connection_view.h"
#include "ui/main_window/interface_list.h"
#include "ui/main_window/text_window.h"
#include "ui/main_window/tray_icon.h"

namespace lf::ui {

namespace {

// Takes the first kColumnCount stored values as ints for the view. N must be at least
// kColumnCount, or copy_n reads past the stored array.
template <size_t N>
std::array<int, kColumnCount> FirstColumns(const std::array<int32_t, N>& stored) {
    std::array<int, kColumnCount> first{};
    std::copy_n(stored.begin(), kColumnCount, first.begin());
    return first;
}

}  // namespace

// The order of the calls below matters. Controls must exist before texts and settings reach them.
// Signals are connected only after loading, so filling the controls does not publish once per box.
// Publishing comes last, so the engine sees the fully loaded controls.
MainWindow::MainWindow(MainWindowParts parts, QWidget* parent)
    : QDialog(parent),
      settings_(parts.settings),
      connections_(parts.list),
      controls_(parts.controls),
      server_(parts.server),
      saveSettings_(std::move(parts.saveSettings)),
      flags_(parts.flags),
      ownOptionsPath_(std::move(parts.ownOptionsPath)),
      ownOptions_(parts.ownOptions),
      trayAvailable_(std::move(parts.trayAvailable)),
      prompter_(DialogPrompter(this)) {
    setObjectName(QStringLiteral("mainWindow"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(ApplicationIcon());
    CreateControls();
    BuildLayout();
    SetTexts();
    LoadFromSettings();
    ApplyColours();
    ConnectControls();
    list_->SetTerminateHandler(
        [this](uint32_t number) { server_.RequestTermination(number, false); });

    // After the handlers, these create the sound and the tray objects that later code reaches
    // through sound_ and tray_.
    SetUpSound();
    SetUpTray();

    // The arrangement is chosen before the resize, so the size hint measured here is that of the
    // chosen arrangement. The window is then at least 860 by 600.
    FitScreenWidth(screen()->availableGeometry().width());
    resize(qMax(sizeHint().width(), 860), qMax(sizeHint().height(), 600));
    PublishControls();
    ArmStartupTimers();
}

MainWindow::~MainWindow() = default;

UiLanguage MainWindow::Language() const {
    return settings_.interfaceLanguage;
}

void MainWindow::LoadFromSettings() {
    // The record keeps the flags as integers, and any non-zero value ticks its box.
    noReverseResolve_->setChecked(settings_.noReverseResolve != 0);
    autoClearFinished_->setChecked(settings_.autoClearFinished != 0);
    restrictByFiltering_->setChecked(settings_.restrictByFiltering != 0);
    noFolderContents_->setChecked(settings_.noFolderContents != 0);
    noPathHacking_->setChecked(settings_.noPathHacking != 0);
    connectSound_->setChecked(settings_.connectSound != 0);
    password_->setText(QString::fromStdString(settings_.accessPasswordBox));
    serverName_->setText(QString::fromStdString(settings_.serverName));
    folder_->setText(QString::fromStdString(settings_.servedFolder));
    // Run by hand because it is connected to clicked, which neither setChecked nor a not-yet-made
    // connection would fire.
    AutoClearToggled();

    // Until the machine's addresses are known the box holds the stored interface, so that Start
    // meanwhile serves where it did.
    const QString stored = QString::fromStdString(settings_.localInterface);
    const InterfaceEntries provisional =
        MakeInterfaceEntries(stored.isEmpty() ? QStringList() : QStringList{stored}, true);
    interface_->addItems(provisional.entries);
    interface_->setCurrentIndex(ChooseInterfaceEntry(provisional, stored));
    FillInterfaces(stored, true);
    port_->setText(QString::number(settings_.port));

    // The settings arrays may be longer than the view's columns, so only the first kColumnCount of
    // each are applied.
    list_->ApplyColumnOrder(FirstColumns(settings_.columnOrder));
    list_->ApplyColumnWidths(FirstColumns(settings_.columnWidths));
}

void MainWindow::ConnectControls() {
    connect(start_, &QPushButton::clicked, this, &MainWindow::PressStart);
    connect(stop_, &QPushButton::clicked, this, &MainWindow::PressStop);
    // The list drops its finished connections first, and then the view's model is drained, so the
    // view follows the list.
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
    // These two react to clicked, which fires only for the user's clicks. The boxes below use
    // toggled, which fires on any change, so a change made in code publishes too.
    connect(autoClearFinished_, &QCheckBox::clicked, this, &MainWindow::AutoClearToggled);
    connect(noReverseResolve_, &QCheckBox::clicked, this, &MainWindow::NoReverseResolveToggled);
    for (QCheckBox* box :
         {noFolderContents_, noPathHacking_, restrictByFiltering_, connectSound_}) {
        connect(box, &QCheckBox::toggled, this, &MainWindow::PublishControls);
    }
    // A new interface choice or each keystroke in the port field republishes the controls at once.
    connect(interface_, &QComboBox::currentIndexChanged, this, &MainWindow::PublishControls);
    connect(port_, &QLineEdit::textChanged, this, &MainWindow::PublishControls);
}

void MainWindow::ApplyColours() {
    // Dark field colours apply whenever the theme's own colours are not used.
    const bool dark = !UseThemeColours(settings_);
    for (QWidget* field :
         std::initializer_list<QWidget*>{folder_, serverName_, port_, password_, interface_}) {
        ApplyFieldColours(field, dark);
    }
    list_->SetDarkColours(dark);
}

void MainWindow::ApplySettingsChanged() {
    // The tray comes down first, so that a changed tray setting takes effect, and it is put back
    // or updated at the end when it is always shown.
    tray_->RemoveUnlessAlwaysShown();
    ApplyColours();
    PublishControls();
    ShowReceiving();
    update();
    if (tray_->AlwaysShown()) {
        tray_->AddOrUpdate();
    }
}

// Only one help window exists at a time. WA_DeleteOnClose deletes it when closed, and the QPointer
// then reads null, so the next F1 makes a new one.
void MainWindow::ShowHelp() {
    if (helpWindow_ != nullptr) {
        helpWindow_->raise();
        helpWindow_->activateWindow();
        return;
    }
    helpWindow_ = CreateHelpWindow(this, Language(), !UseThemeColours(settings_));
    helpWindow_->setAttribute(Qt::WA_DeleteOnClose);
    helpWindow_->open();
}

void MainWindow::Exit() {
    if (closedForGood_) {
        return;
    }
    // Set before close(), so closeEvent accepts instead of minimising.
    exitRequested_ = true;
    close();
    if (!closedForGood_) {
        CloseForGood();  // a hidden window is not always sent the close event
    }
}

void MainWindow::SaveSettingsNow() {
    StoreIntoSettings();
    // saveSettings_ may be an empty function, and then only the record is updated.
    if (saveSettings_) {
        saveSettings_();
    }
}

void MainWindow::StoreIntoSettings() {
    // Any non-zero flag is stored as 1.
    settings_.windowMaximized = (windowState() & Qt::WindowMaximized) ? 1 : 0;
    settings_.windowRect = placement_.RestoredFrameRect(*this, settings_.windowRect);
    settings_.noReverseResolve = noReverseResolve_->isChecked() ? 1 : 0;
    settings_.autoClearFinished = autoClearFinished_->isChecked() ? 1 : 0;
    StoreServingControls(settings_);
    settings_.logListScrollPosition = static_cast<uint32_t>(list_->HorizontalScrollPosition());
    const auto order = list_->ColumnOrder();
    const auto widths = list_->ColumnWidths();
    // The settings arrays must hold at least as many entries as the view's order and widths.
    std::copy(order.begin(), order.end(), settings_.columnOrder.begin());
    std::copy(widths.begin(), widths.end(), settings_.columnWidths.begin());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only the tray menu's Exit ends a program that minimises on close: without that menu the
    // close box closes.
    const bool trayMenuExists = settings_.trayIcon != 0 && tray_->Available();
    // Exit sets exitRequested_, so a close it starts is never turned into a minimise. Once the
    // window is closed for good, a later close event is accepted as well.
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
    // The flag is set before the work, so a close event raised during saving or tray removal finds
    // it set and does not start again.
    closedForGood_ = true;
    exitRequested_ = false;
    SaveSettingsNow();
    tray_->Remove();
    emit closedForGood();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // Escape never closes the main window.
            if (settings_.minimizeOnEscape != 0) {
                Minimise();
            }
            // The event is accepted in both cases, so QDialog never sees Escape.
            event->accept();
            return;
        case Qt::Key_F1:
            ShowHelp();
            event->accept();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// Leaving the body empty keeps QDialog's own reject from hiding the window.
void MainWindow::reject() {
    // Only Escape reaches here in a dialog; it is handled in keyPressEvent.
}

}  // namespace lf::ui
