/*
 * Keeps the main window's tray icon and its context menu. AddOrUpdate, Remove and
 * RemoveUnlessAlwaysShown show and hide the icon, with present_ recording whether it is shown;
 * Refresh only updates an icon that is already present. Each time the menu is about to show, its
 * texts and greying are worked out again from settings_ and windowState_. Menu choices and
 * accepted clicks leave as signals for the window to act on. A one-second timer polls
 * availability_ and reports changes; settings_ is held by reference, so the record must outlive
 * this object.
 */
#include "ui/main_window/tray_icon.h"

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include "platform/program_identity.h"
#include "ui/common/application_icon.h"
#include "ui/options/option_texts.h"

namespace lf::ui {

namespace {

constexpr int kAvailabilityWatchMs = 1000;

QAction* NamedAction(QMenu& menu, const char* name) {
    // The text stays empty here; PrepareMenu sets it in the interface language.
    QAction* action = menu.addAction(QString());
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

}  // namespace

TrayIcon::TrayIcon(const SettingsRecord& settings, std::function<WindowState()> windowState,
                   QObject* parent, Availability availability)
    : QObject(parent),
      settings_(settings),
      windowState_(std::move(windowState)),
      icon_(new QSystemTrayIcon(this)),
      menu_(new QMenu),
      availability_(availability ? std::move(availability)
                                 : Availability(&QSystemTrayIcon::isSystemTrayAvailable)) {
    available_ = availability_();
    WatchAvailability();
    menu_->setObjectName(QStringLiteral("trayMenu"));
    about_ = NamedAction(*menu_, "trayAbout");
    share_ = NamedAction(*menu_, "trayShare");
    menu_->addSeparator();
    restore_ = NamedAction(*menu_, "trayRestore");
    minimise_ = NamedAction(*menu_, "trayMinimize");
    menu_->addSeparator();
    exit_ = NamedAction(*menu_, "trayExit");
    // The texts are filled in at once, so the menu is complete even before aboutToShow first
    // fires.
    PrepareMenu();
    connect(about_, &QAction::triggered, this, &TrayIcon::aboutChosen);
    connect(share_, &QAction::triggered, this, &TrayIcon::shareChosen);
    connect(restore_, &QAction::triggered, this, &TrayIcon::restoreChosen);
    connect(minimise_, &QAction::triggered, this, &TrayIcon::minimiseChosen);
    connect(exit_, &QAction::triggered, this, &TrayIcon::exitChosen);
    connect(menu_, &QMenu::aboutToShow, this, &TrayIcon::PrepareMenu);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { Activated(reason); });
}

TrayIcon::~TrayIcon() {
    // The menu was made without a parent, so it is deleted here; the icon and the timer are
    // children of this object.
    Remove();
    delete menu_;
}

// Panels come and go (a desktop restarts its panel, a tray applet is added or removed) without
// telling anyone; a look every second is cheap.
void TrayIcon::WatchAvailability() {
    auto* watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this] {
        const bool available = availability_();
        // Only a change is acted on and signalled, so a steady state emits nothing.
        if (available == available_) {
            return;
        }
        available_ = available;
        // When the tray disappears, present_ stays true, so the icon is shown again in the new
        // tray once it comes back.
        if (available && present_) {
            icon_->hide();  // shown anew, so the new tray takes it
            icon_->show();
        }
        emit availabilityChanged(available);
    });
    watch->start(kAvailabilityWatchMs);
}

bool TrayIcon::AlwaysShown() const {
    // Example: trayIcon 1 with trayOnlyWhenMinimized 0 gives true; any nonzero
    // trayOnlyWhenMinimized gives false.
    return settings_.trayIcon != 0 && settings_.trayOnlyWhenMinimized == 0;
}

void TrayIcon::AddOrUpdate() {
    icon_->setIcon(ApplicationIcon());
    icon_->setToolTip(QString::fromUtf8(kProgramName.data(), kProgramName.size()));
    // The icon is shown only once; later calls renew just its picture and tooltip.
    if (!present_) {
        icon_->show();
        present_ = true;
    }
}

void TrayIcon::RemoveUnlessAlwaysShown() {
    if (present_ && !AlwaysShown()) {
        Remove();
    }
}

void TrayIcon::Remove() {
    icon_->hide();
    present_ = false;
}

void TrayIcon::Refresh() {
    if (settings_.trayIcon == 0) {
        return;
    }
    // With "only when minimised", nothing is touched while the window is not minimised.
    if (settings_.trayOnlyWhenMinimized != 0 && !windowState_().minimised) {
        return;
    }
    if (present_) {
        AddOrUpdate();
    }
}

void TrayIcon::PrepareMenu() {
    const UiLanguage language = settings_.interfaceLanguage;
    const WindowState state = windowState_();
    about_->setText(Text(texts::kTrayAbout, language));
    share_->setText(Text(texts::kTrayShare, language));
    restore_->setText(Text(texts::kTrayRestore, language));
    minimise_->setText(Text(texts::kTrayMinimize, language));
    exit_->setText(Text(texts::kTrayExit, language));
    about_->setEnabled(!state.aboutOpen);
    // Restore needs a minimised window and no open About; About is greyed while its window is
    // open.
    restore_->setEnabled(state.minimised && !state.aboutOpen);
    minimise_->setEnabled(!state.minimised);
}

bool TrayIcon::MenuOpen() const {
    return menu_->isVisible();
}

void TrayIcon::Activated(int reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            // Clicks are dropped while this menu or the About window is open.
            if (!MenuOpen() && !windowState_().aboutOpen) {
                emit clicked();
            }
            return;
        default:
            return;  // the context menu opens by itself
    }
}

}  // namespace lf::ui
