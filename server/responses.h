#pragma once
// Every generated response (not files and listings) built from its template in one place.

#include <string>
#include <string_view>

#include "platform/ui_language.h"
#include "server/response.h"

namespace lf {

inline constexpr std::string_view kServerHeaderValue = "Lanternfield-Web-Server/1.0";

enum class ResponseKind {
    PathRefused,            // 403, path check
    FolderContentsRefused,  // 403, folder contents not allowed
    NotFound,               // 404
    InternalError,          // 500
    TooLarge,               // 413
    NotImplemented,         // 501
};

// The response with its Response code text; the page is omitted for HEAD (not for 501).
Response GeneratedResponse(ResponseKind kind, UiLanguage language, bool isHead);
// The 301 response to a location.
Response RedirectResponse(std::string_view location, bool isHead);

// "Sun, 06 Nov 1994 08:49:37 GMT" for the current time / a time in seconds since 1970.
std::string HttpDateNow();
std::string HttpDateFrom(int64_t secondsSince1970);

}  // namespace lf
