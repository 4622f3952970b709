#include "ui/desktop_session.h"

namespace lf::ui {

DesktopSession::DesktopSession(SettingsRecord& settings, SessionOptions options)
    : controls_(ServingOptionsFrom(settings)) {
    EngineParts parts{list_,
                      controls_,
                      notifier_,
                      &filter_,
                      std::move(options.connectionFinished),
                      options.requestTimeout};
    server_ = std::make_unique<Server>(std::move(parts));
    window_ = std::make_unique<MainWindow>(MainWindowParts{
        settings, list_, controls_, *server_, std::move(options.saveSettings), options.flags});
    notifier_.SetWindow(window_.get());
}

DesktopSession::~DesktopSession() {
    // The window goes first: it uses the engine. Then the engine ends its listener.
    notifier_.SetWindow(nullptr);
    window_.reset();
    server_.reset();
}

}  // namespace lf::ui
