#pragma once
// The notification-area icon of the main window: when it exists for the six minimisation
// options, and its menu (About, Share, Restore, Minimize, Exit) with its greying. UI thread only.

#include <QObject>
#include <functional>

#include "app/settings_record.h"

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace lf::ui {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // What the menu and the clicks look at, asked at the moment they happen.
    struct WindowState {
        bool minimised = false;
        bool aboutOpen = false;
    };

    // Whether the desktop has a tray to show the icon in; empty: ask the desktop.
    using Availability = std::function<bool()>;

    TrayIcon(const SettingsRecord& settings, std::function<WindowState()> windowState,
             QObject* parent, Availability availability = {});
    ~TrayIcon() override;

    bool Present() const { return present_; }
    // Whether a tray exists at this moment (looked at every second).
    bool Available() const { return available_; }
    // Tray icon on and not only while minimised.
    bool AlwaysShown() const;
    void AddOrUpdate();
    void RemoveUnlessAlwaysShown();
    void Remove();
    // The periodic refresh: updates a present icon when it is meant to be there; never adds it.
    void Refresh();

    // Whether our own popup menu is open. A menu that a StatusNotifier host draws is not ours and
    // may never say that it closed, so it never counts.
    bool MenuOpen() const;
    // Texts in the interface language and the greying for the window's state at this moment.
    void PrepareMenu();
    QMenu& Menu() { return *menu_; }
    QSystemTrayIcon& Icon() { return *icon_; }

signals:
    // A tray appeared (true) or went away (false).
    void availabilityChanged(bool available);
    // A left click or double click that is not ignored.
    void clicked();
    void aboutChosen();
    void shareChosen();
    void restoreChosen();
    void minimiseChosen();
    void exitChosen();

private:
    void Activated(int reason);
    void WatchAvailability();

    const SettingsRecord& settings_;
    std::function<WindowState()> windowState_;
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QAction* about_;
    QAction* share_;
    QAction* restore_;
    QAction* minimise_;
    QAction* exit_;
    Availability availability_;
    bool available_ = false;
    bool present_ = false;
};

}  // namespace lf::ui
