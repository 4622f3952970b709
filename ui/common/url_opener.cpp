/*
 * Routes page opening through a replaceable function held in a function-local static; while that
 * function is empty, Qt's desktop services open the page instead.
 */
#include "ui/common/url_opener.h"

#include <QDesktopServices>
#include <QUrl>

namespace lf::ui {
namespace {

std::function<void(const QString&)>& Opener() {
    static std::function<void(const QString&)> opener;
    return opener;
}

}  // namespace

void OpenWebPage(const QString& url) {
    if (Opener()) {
        Opener()(url);
        return;
    }
    QDesktopServices::openUrl(QUrl(url));
}

void SetWebPageOpener(std::function<void(const QString&)> opener) {
    Opener() = std::move(opener);
}

}  // namespace lf::ui
