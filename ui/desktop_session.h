#pragma once
// Everything one run of the desktop program serves with: the connection list, the published
// serving controls, the filter rule set, the engine and its main window.

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/own_options.h"
#include "app/settings_record.h"
#include "connlog/connection_list.h"
#include "connlog/log_queue.h"
#include "connlog/log_writer.h"
#include "filter/filter_profile.h"
#include "filter/filter_rule_set.h"
#include "server/server.h"
#include "server/serving_controls.h"
#include "ui/about_box.h"
#include "ui/filter_setup_launcher.h"
#include "ui/main_window.h"
#include "ui/window_notifier.h"

namespace lf::ui {

struct SessionOptions {
    StartFlags flags;
    std::function<void()> saveSettings;
    // Called on a worker thread for every finished connection; may be empty.
    std::function<void(const FinishedConnection&)> connectionFinished;
    std::chrono::milliseconds requestTimeout{60000};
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
    Server& Engine() { return *server_; }
    ConnectionList& List() { return list_; }
    ServingControls& Controls() { return controls_; }
    FilterRuleSet& Filter() { return filter_; }
    LogQueue& Log() { return logQueue_; }
    FilterSetupLauncher& FilterSetup() { return *filterSetup_; }

    // Writes the log entries still queued and ends the log writer; for the program's end, when
    // the window has closed for good. UI thread.
    void WriteQueuedLog() { logWriter_->Stop(); }

    // Opens the about box; a request while it is open does nothing. UI thread.
    void ShowAbout();
    // Whether the about box is open (the tray menu greys its About meanwhile).
    bool AboutBoxOpen() const { return about_ != nullptr; }

private:
    // The log file path as the writer thread reads it; the UI thread sets it.
    std::string LogFilePath() const;

    ConnectionList list_;
    ServingControls controls_;
    FilterRuleSet filter_;
    WindowNotifier notifier_;
    LogQueue logQueue_;
    mutable std::mutex logPathLock_;
    std::string logFilePath_;
    std::unique_ptr<LogWriter> logWriter_;
    std::unique_ptr<Server> server_;
    std::unique_ptr<MainWindow> window_;
    SettingsRecord& settings_;
    QPointer<AboutBox> about_;
    FilterSetupLauncher* filterSetup_ = nullptr;  // owned by the window
};

}  // namespace lf::ui
