/*
 * Builds the session's parts in dependency order. The serving controls and log path come from the
 * settings, and the log writer reads both through callbacks. The current filter profile is applied
 * before the engine starts. Then the main window is built over the engine, followed by the about
 * box and filter setup hooks. The destructor tears down the window, the engine and the log writer,
 * in that order.
 */
#include "ui/desktop_session.h"

#include "filter/filter_setup.h"

namespace lf::ui {

DesktopSession::DesktopSession(SettingsRecord& settings, SessionOptions options)
    : controls_(ServingOptionsFrom(settings)),
      logFilePath_(settings.logFilePath),
      settings_(settings) {
    // The writer asks through callbacks, so later changes to the controls or the log path reach it
    // without a restart.
    logWriter_ = std::make_unique<LogWriter>(
        logQueue_, LogWriterSettings{[this] { return controls_.Current()->automaticLogging; },
                                     [this] { return LogFilePath(); }});
    EngineParts parts{list_,
                      controls_,
                      notifier_,
                      &filter_,
                      &logQueue_,
                      std::move(options.connectionFinished),
                      options.requestTimeout};
    // The profile is applied to filter_ before the engine that holds &filter_ is created.
    ApplyCurrentProfileSilently(options.currentFilterProfile, filter_);
    server_ = std::make_unique<Server>(std::move(parts));
    MainWindowParts windowParts{
        settings, list_, controls_, *server_, std::move(options.saveSettings), options.flags};
    windowParts.logQueue = &logQueue_;
    windowParts.ownOptionsPath = std::move(options.ownOptionsPath);
    windowParts.trayAvailable = std::move(options.trayAvailable);
    // Runs when settings are published; it copies the log path under the lock that the writer
    // thread reads it with.
    windowParts.settingsPublished = [this, &settings] {
        std::lock_guard lock(logPathLock_);
        logFilePath_ = settings.logFilePath;
    };
    window_ = std::make_unique<MainWindow>(std::move(windowParts));
    // The notifier gets the window only once it exists, and the destructor clears it before the
    // window goes.
    notifier_.SetWindow(window_.get());
    QObject::connect(window_.get(), &MainWindow::aboutRequested, window_.get(),
                     [this] { ShowAbout(); });
    window_->SetAboutOpenQuery([this] { return AboutBoxOpen(); });
    filterSetup_ = new FilterSetupLauncher(*window_, settings, filter_,
                                           std::move(options.currentFilterProfile));
}

DesktopSession::~DesktopSession() {
    // The window goes first: it uses the engine. Then the engine ends its listener, and the log
    // writer writes what is still queued.
    notifier_.SetWindow(nullptr);
    window_.reset();
    server_.reset();
    logWriter_.reset();
}

void DesktopSession::ShowAbout() {
    // about_ becomes null once the box closes and deletes itself, which allows opening another.
    if (about_ != nullptr) {
        return;
    }
    about_ = new AboutBox(settings_.interfaceLanguage, window_.get());
    about_->setAttribute(Qt::WA_DeleteOnClose);
    about_->open();
}

std::string DesktopSession::LogFilePath() const {
    std::lock_guard lock(logPathLock_);
    return logFilePath_;
}

}  // namespace lf::ui
