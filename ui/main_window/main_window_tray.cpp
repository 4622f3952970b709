// The main window's minimising and restoring, its tray icon, and Preferences.

#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "ui/common/connect_sound.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/tray_icon.h"
#include "ui/options/preferences_dialog.h"

namespace lf::ui {

namespace {

constexpr int kTrayRefreshMs = 10000;
constexpr int kHideDelayMs = 10;

// Wayland tells a client nothing of minimising: Qt reports a window it has just asked to minimise
// as not minimised, and no request brings a minimised window back.
bool SystemHidesMinimising() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

}  // namespace

void MainWindow::SetUpTray() {
    tray_ = new TrayIcon(
        settings_,
        [this] {
            return TrayIcon::WindowState{minimised_, AboutOpen()};
        },
        this, trayAvailable_);
    connect(tray_, &TrayIcon::clicked, this, &MainWindow::TrayClicked);
    connect(tray_, &TrayIcon::availabilityChanged, this, &MainWindow::FollowTray);
    connect(tray_, &TrayIcon::aboutChosen, this, [this] {
        if (!AboutOpen()) {
            emit aboutRequested();
        }
    });
    connect(tray_, &TrayIcon::shareChosen, this, &MainWindow::OpenShare);
    connect(tray_, &TrayIcon::restoreChosen, this, [this] {
        Restore();
        if (wasMaximised_) {
            showMaximized();
        }
    });
    connect(tray_, &TrayIcon::minimiseChosen, this, &MainWindow::Minimise);
    connect(tray_, &TrayIcon::exitChosen, this, &MainWindow::Exit);
    if (tray_->AlwaysShown()) {
        tray_->AddOrUpdate();
    }
    minimised_ = false;
    auto* refresh = new QTimer(this);
    connect(refresh, &QTimer::timeout, tray_, &TrayIcon::Refresh);
    refresh->start(kTrayRefreshMs);
    connect(this, &MainWindow::preferencesRequested, this, &MainWindow::OpenPreferences);
}

// What every minimise does before the platform minimises the window.
void MainWindow::NoteMinimised() {
    minimised_ = true;
    if (settings_.trayIcon == 0) {
        return;
    }
    tray_->AddOrUpdate();
    wasMaximised_ = isMaximized();
    QTimer::singleShot(kHideDelayMs, this, &MainWindow::HideIntoTray);
}

// Hidden, the window leaves the taskbar and only the icon brings it back: so only while a tray
// shows the icon. Without one the window stays minimised in the taskbar.
void MainWindow::HideIntoTray() {
    if (minimised_ && settings_.trayIcon != 0 && settings_.hideWhenMinimized != 0 &&
        tray_->Available()) {
        hide();
    }
}

// A tray that goes away would leave a hidden window with no way back: it returns to the taskbar,
// minimised. A tray that appears takes a minimised window as a minimise would have.
void MainWindow::FollowTray(bool available) {
    if (!minimised_) {
        return;
    }
    if (available) {
        HideIntoTray();
    } else if (!isVisible()) {
        showMinimized();
    }
}

void MainWindow::Minimise() {
    NoteMinimised();
    showMinimized();
}

void MainWindow::Restore() {
    minimised_ = false;
    tray_->RemoveUnlessAlwaysShown();
    // A window minimised while maximised keeps that state underneath and comes back with it.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (SystemHidesMinimising() && isVisible()) {
        // The compositor maps a window shown anew as a new one, not minimised.
        hide();
    }
    show();
    raise();
    activateWindow();
}

void MainWindow::TrayClicked() {
    if (minimised_) {
        Restore();
        if (wasMaximised_) {
            showMaximized();
        }
    }
    tray_->RemoveUnlessAlwaysShown();
}

// The title bar's minimise button and the taskbar reach the window only as state changes. Where
// the system does not report minimising, the window the desktop brings back is activated.
void MainWindow::changeEvent(QEvent* event) {
    bool restoredByDesktop = false;
    if (event->type() == QEvent::WindowStateChange) {
        const bool platformMinimised = (windowState() & Qt::WindowMinimized) != 0;
        if (platformMinimised && !minimised_) {
            NoteMinimised();
        }
        restoredByDesktop = !platformMinimised && isVisible() && !SystemHidesMinimising();
    } else if (event->type() == QEvent::ActivationChange) {
        restoredByDesktop = isActiveWindow() && SystemHidesMinimising();
    }
    if (restoredByDesktop && minimised_) {
        minimised_ = false;
        tray_->RemoveUnlessAlwaysShown();
    }
    QDialog::changeEvent(event);
}

void MainWindow::OpenPreferences() {
    PreferencesDialog preferences(settings_, *sound_, this, &ownOptions_);
    connect(&preferences, &OptionDialog::settingsChanged, this, [this] {
        if (!ownOptionsPath_.empty()) {
            SaveOwnOptions(ownOptions_, ownOptionsPath_);
        }
        ApplySettingsChanged();
    });
    preferences.exec();
}

}  // namespace lf::ui
