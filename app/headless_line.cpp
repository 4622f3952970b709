#include "app/headless_line.h"

namespace lf {

std::string FormatHeadlessLine(const FinishedConnection& finished, const SettingsRecord& record,
                               const std::optional<std::string>& reverseResolved) {
    std::string name;
    if (!record.noReverseResolve) {
        name = reverseResolved.value_or(
            record.interfaceLanguage == UiLanguage::German ? "_Unbekannt_" : "_Unknown_");
    }
    return "[" + finished.row.dateTime + "]   " + finished.row.address + " (" + name + ")   " +
           finished.responseCode + "   " + finished.row.fileRequested + "   " +
           finished.row.userAgent + "   " + finished.row.referrer + "   " + finished.elapsed +
           "   " + finished.transferred;
}

}  // namespace lf
