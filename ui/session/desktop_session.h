#pragma once
// Everything one run of the desktop program serves with: the engine and its main window.

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/own_options.h"
#include "app/serving_engine.h"
#include "app/settings_record.h"
#include "filter/filter_profile.h"
#include "ui/filter/filter_setup_launcher.h"
#include "ui/main_window/main_window.h"
#include "ui/session/window_notifier.h"
#include "ui/shell/about_box.h"

namespace lf::ui {

struct SessionOptions {
    StartFlags flags;
    std::function<void()> saveSettings;
    // Called on a worker thread for every finished connection; may be empty.
    std::function<void(const FinishedConnection&)> connectionFinished;
    EngineSeams seams{};
    // The current filter profile: read at start and by the filter setup dialog, written by its
    // Apply. Nothing: no current profile is kept.
    std::optional<std::string> currentFilterProfile = CurrentFilterProfilePath();
    // Our own options file; empty: the defaults, never written.
    std::string ownOptionsPath = OwnOptionsPath();
    // Whether the desktop has a tray; empty: ask the desktop.
    std::function<bool()> trayAvailable{};
};

// Lives on the UI thread for the whole run.
class DesktopSession {
public:
    DesktopSession(SettingsRecord& settings, SessionOptions options);
    ~DesktopSession();

    MainWindow& Window() { return *window_; }
    Server& Engine() { return engine_.Engine(); }
    ConnectionList& List() { return engine_.List(); }
    ServingControls& Controls() { return engine_.Controls(); }
    FilterRuleSet& Filter() { return engine_.Filter(); }
    LogQueue& Log() { return engine_.Log(); }
    FilterSetupLauncher& FilterSetup() { return *filterSetup_; }

    // Writes the log entries still queued and ends the log writer; for the program's end, when
    // the window has closed for good. UI thread.
    void WriteQueuedLog() { engine_.WriteQueuedLog(); }

    // Opens the about box; a request while it is open does nothing. UI thread.
    void ShowAbout();
    // Whether the about box is open (the tray menu greys its About meanwhile).
    bool AboutBoxOpen() const { return about_ != nullptr; }

private:
    WindowNotifier notifier_;
    // As read at start, for the engine's first options; the window keeps the copy that
    // Preferences changes.
    const OwnOptions ownOptions_;
    ServingEngine engine_;
    std::unique_ptr<MainWindow> window_;
    SettingsRecord& settings_;
    QPointer<AboutBox> about_;
    FilterSetupLauncher* filterSetup_ = nullptr;  // owned by the window
};

}  // namespace lf::ui
