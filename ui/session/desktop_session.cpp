#include "ui/session/desktop_session.h"

#include "app/serving_options.h"
#include "ui/session/tray_host_wait.h"

namespace lf::ui {

namespace {

OwnOptions OwnOptionsAt(const std::string& path) {
    return path.empty() ? OwnOptions{} : LoadOwnOptions(path);
}

// A window that is to start hidden in the tray needs the tray to be known first.
bool StartsHiddenInTray(const SettingsRecord& settings, const StartFlags& flags) {
    return settings.trayIcon != 0 && settings.hideWhenMinimized != 0 &&
           (settings.startMinimized != 0 || flags.startMinimized);
}

}  // namespace

DesktopSession::DesktopSession(SettingsRecord& settings, SessionOptions options)
    : ownOptions_(OwnOptionsAt(options.ownOptionsPath)),
      engine_({.options = ServingOptionsFrom(settings, ownOptions_),
               .logIntervalSeconds = settings.logInterval,
               .keepJournal = true,
               .filterProfilePath = options.currentFilterProfile},
              {notifier_, std::move(options.connectionFinished)}, std::move(options.seams)),
      settings_(settings) {
    // Only where the desktop is asked (tests pretend a tray); after the bound the window is
    // shown, minimised, in the taskbar.
    if (!options.trayAvailable && StartsHiddenInTray(settings, options.flags)) {
        WaitForStatusNotifierHost(kTrayHostWait);
    }
    MainWindowParts windowParts{settings,
                                engine_.List(),
                                engine_.Controls(),
                                engine_.Engine(),
                                std::move(options.saveSettings),
                                options.flags};
    windowParts.ownOptions = ownOptions_;
    windowParts.ownOptionsPath = std::move(options.ownOptionsPath);
    windowParts.trayAvailable = std::move(options.trayAvailable);
    window_ = std::make_unique<MainWindow>(std::move(windowParts));
    notifier_.SetWindow(window_.get());
    QObject::connect(window_.get(), &MainWindow::aboutRequested, window_.get(),
                     [this] { ShowAbout(); });
    window_->SetAboutOpenQuery([this] { return AboutBoxOpen(); });
    filterSetup_ = new FilterSetupLauncher(*window_, settings, engine_.Filter(),
                                           std::move(options.currentFilterProfile));
}

DesktopSession::~DesktopSession() {
    // The window goes first: it uses the engine. Then the engine ends its listener, and the log
    // writer writes what is still queued.
    notifier_.SetWindow(nullptr);
    window_.reset();
}

void DesktopSession::ShowAbout() {
    if (about_ != nullptr) {
        return;
    }
    about_ = new AboutBox(settings_.interfaceLanguage, window_.get());
    about_->setAttribute(Qt::WA_DeleteOnClose);
    about_->open();
}

}  // namespace lf::ui
