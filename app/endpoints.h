#pragma once
// The addresses of our own web pages, in one place. An environment variable of the same name
// overrides each, so tests can point them at a loopback server. Header-only, so that every
// folder can name them without linking the application library.

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/program_identity.h"

namespace lf {

inline std::string EndpointOr(const char* variable, std::string_view fallback) {
    const char* overridden = std::getenv(variable);
    return overridden != nullptr && *overridden != '\0' ? std::string(overridden)
                                                        : std::string(fallback);
}

// Linked from the foot of every folder listing; read once, when first asked, and handed to the
// engine with the serving options.
inline const std::string& ProductPageUrl() {
    static const std::string url = EndpointOr("LF_PRODUCT_URL", kProductPageUrl);
    return url;
}

// Named in the help window.
inline std::string HelpPageUrl() {
    return EndpointOr("LF_HELP_URL", "https://lanternfield.example/webserver/help/");
}

}  // namespace lf
