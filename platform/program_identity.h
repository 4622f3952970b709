#pragma once
// The program's name and version, as every file, page and header shows them. At the bottom
// layer so that each engine folder can name them.

#include <string_view>

namespace lf {

inline constexpr std::string_view kProgramName = "Lanternfield Web Server";
inline constexpr std::string_view kVersionText = "1.0";
// The Server header value, also the generator and the foot of every listing.
inline constexpr std::string_view kServerHeaderValue = "Lanternfield-Web-Server/1.0";
// The product page that every listing links to, unless the program is told another at start.
inline constexpr std::string_view kProductPageUrl = "http://www.lanternfield.example/webserver/";

// The AppStream metainfo file that the package installs; its presence marks an installed copy.
inline constexpr std::string_view kMetainfoFileName = "example.lanternfield.WebServer.metainfo.xml";

}  // namespace lf
