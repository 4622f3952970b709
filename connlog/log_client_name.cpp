/*
 * Turns a client address into the log's name text: the short overload supplies the platform
 * resolver, the other skips the look-up when resolution is off, and LogClientNameOf maps a missing
 * name to the language's unknown text.
 */
#include "connlog/log_client_name.h"

#include "connlog/connlog_texts.h"
#include "platform/name_resolution.h"

namespace lf {

std::string LogClientName(uint32_t clientAddress, bool doNotReverseResolve, UiLanguage language) {
    return LogClientName(clientAddress, doNotReverseResolve, language, &platform::LookUpName);
}

std::string LogClientName(uint32_t clientAddress, bool doNotReverseResolve, UiLanguage language,
                          const NameLookUp& lookUp) {
    if (doNotReverseResolve) {
        // lookUp is never called on this path, so a switched-off setting never waits on a
        // resolver.
        return {};
    }
    return LogClientNameOf(lookUp(clientAddress), language);
}

std::string LogClientNameOf(const std::optional<std::string>& name, UiLanguage language) {
    return name ? *name : std::string(connlog_texts::kUnknownClientName.In(language));
}

}  // namespace lf
