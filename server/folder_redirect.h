#pragma once
// Where a folder requested without its trailing slash is redirected to.

#include <string>
#include <string_view>

namespace lf {

// "http://host/path/" (or "http://host/" for an empty path) for an engine-form folder path;
// the path is not encoded again, but bytes that cannot stand in a header value (controls,
// space, 0x7F, 0x80 and above) are percent-encoded. Any thread.
std::string FolderLocation(std::string_view host, std::string_view relativePath);

}  // namespace lf
