/*
 * Normalises a typed host text: ResolveToDotted trims blanks and tabs, tries the text as a dotted
 * address before asking the name resolver, and rewrites the buffer in dotted form; ReverseResolve
 * builds on it, parsing that dotted text again to ask for the address's name.
 */
#include "connlog/name_resolution.h"

#include "platform/name_resolution.h"
#include "platform/socket.h"

namespace lf {

bool ResolveToDotted(std::string& buffer) {
    size_t first = buffer.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return false;
    }
    size_t last = buffer.find_last_not_of(" \t");
    std::string text = buffer.substr(first, last - first + 1);
    std::optional<uint32_t> address = platform::ParseDottedIPv4(text);
    if (!address) {
        address = platform::LookUpAddress(text);
    }
    if (!address) {
        return false;
    }
    buffer = platform::FormatDottedIPv4(*address);
    return true;
}

bool ReverseResolve(std::string& buffer) {
    if (!ResolveToDotted(buffer)) {
        return false;
    }
    std::optional<uint32_t> address = platform::ParseDottedIPv4(buffer);
    if (!address) {
        return false;
    }
    std::optional<std::string> name = platform::LookUpName(*address);
    if (!name) {
        return false;
    }
    buffer = std::move(*name);
    return true;
}

}  // namespace lf
