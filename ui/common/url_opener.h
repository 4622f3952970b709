#pragma once
// Opens a web page in the desktop's browser. Tests replace the opener so that no browser starts.

#include <QString>
#include <functional>

namespace lf::ui {

void OpenWebPage(const QString& url);

// Tests: `opener` receives every page instead; an empty one restores the browser.
void SetWebPageOpener(std::function<void(const QString&)> opener);

}  // namespace lf::ui
