/*
 * Builds an http redirect location for a folder. Backslashes become slashes, leading and trailing
 * slashes are trimmed, and one slash is added after a non-empty path. Controls, space and bytes
 * 0x7F and above are then percent-encoded.
 */
#include "server/folder_redirect.h"

#include <algorithm>

#include "server/responses.h"

namespace lf {
namespace {

bool NeedsEncoding(unsigned char c) {
    return c < 0x21 || c >= 0x7F;
}

std::string EncodeForHeader(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (NeedsEncoding(byte)) {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace

std::string FolderLocation(std::string_view host, std::string_view relativePath) {
    std::string path(relativePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    size_t first = path.find_first_not_of('/');
    path = first == std::string::npos ? std::string() : path.substr(first);
    path.erase(path.find_last_not_of('/') + 1);
    std::string location = "http://" + std::string(host) + "/";
    if (!path.empty()) {
        location += path + "/";
    }
    return EncodeForHeader(location);
}

}  // namespace lf
