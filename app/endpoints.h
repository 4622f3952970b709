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

// The maker, as the about box and the uninstall entry name it.
inline constexpr std::string_view kMakerName = "Lanternfield Software";

// The maker's web host: the about box's button shows it, and the version check asks it.
inline std::string MakerHost() {
    return EndpointOr("LF_MAKER_HOST", "www.lanternfield.example");
}

inline std::string HomePageUrl() {
    return EndpointOr("LF_HOME_URL", "http://www.lanternfield.example/");
}

// Opened when the version check finds a newer version.
inline std::string DescriptionPageUrl() {
    return EndpointOr("LF_DESCRIPTION_URL", "http://www.lanternfield.example/webserver/about/");
}

// Where the version check connects; the Host header still names MakerHost().
inline std::string VersionCheckHost() {
    return EndpointOr("LF_VERSION_HOST", MakerHost());
}
inline std::string VersionCheckPort() {
    return EndpointOr("LF_VERSION_PORT", "80");
}

}  // namespace lf
