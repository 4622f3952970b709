#pragma once
// What keeps files that clients sent from acting as this server's own pages: the receive folder
// is always listed, never answered by a default document found in it, and a file served from it
// carries headers that keep browsers from sniffing its type or running its scripts on this
// server's origin (where they hold the password).

#include <string>
#include <string_view>

#include "server/common/serving_controls.h"
#include "server/http/served_path.h"

namespace lf {

// Whether the native folder is the receive folder itself, however either is spelled (the same
// file system entry). False while no receive folder is set. Any thread; reads the file system.
bool IsReceiveFolder(const std::string& receiveFolder, const std::string& nativeFolder);

// Whether the file lies in the receive folder itself (not in a folder below it). Any thread;
// reads the file system.
bool InReceiveFolder(const ServedPath& file, const ServingOptions& options);

// Whether a file's type can run scripts in a browser, by the extension of its relative path
// as its content type is chosen (the last dot, after a ".gz" or ".z"): .html, .htm, .shtml, .xhtml,
// .xht, .svg, .svgz, .xml, .xsl, .xslt, .mht, .mhtml. Any thread.
bool MayRunScripts(std::string_view relativePath);

// The header lines (without a line end) of a file served from the receive folder:
// "X-Content-Type-Options: nosniff", and for a type that can run scripts a bare
// "Content-Security-Policy: sandbox" after it. Any thread.
std::string_view ReceivedFileLines(std::string_view relativePath);

}  // namespace lf
