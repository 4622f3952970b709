/*
 * Turns mime.types text into a map from extension to type. Parse goes line by line, drops
 * everything after '#', takes the first word as the type and each later word as one of its
 * extensions. TypeOf looks up an extension with its leading dot removed.
 */
#include "server/common/file_type_list.h"

#include "platform/ascii.h"

namespace lf {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The next word of the line from `at` on, which moves past it; empty at the line's end.
std::string_view NextWord(std::string_view line, size_t& at) {
    // Spaces, tabs and carriage returns all separate words, so CRLF lines read the same as LF
    // ones.
    while (at < line.size() && IsSpace(line[at])) {
        ++at;
    }
    const size_t start = at;
    while (at < line.size() && !IsSpace(line[at])) {
        ++at;
    }
    return line.substr(start, at - start);
}

// A type names its kind and its subtype, with nothing a header line must not hold.
bool LooksLikeType(std::string_view type) {
    const size_t slash = type.find('/');
    // "/x", "x" and "x/" are refused: there must be text on both sides of the slash.
    if (slash == 0 || slash == std::string_view::npos || slash + 1 == type.size()) {
        return false;
    }
    for (char c : type) {
        // Refuses control bytes, space, DEL, non-ASCII bytes, and the separators ';' and ','.
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F ||
            c == ';' || c == ',') {
            return false;
        }
    }
    return true;
}

}  // namespace

FileTypeList FileTypeList::Parse(std::string_view text) {
    FileTypeList list;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line need not end in a newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, line.find('#'));
        size_t at = 0;
        const std::string_view type = NextWord(line, at);
        if (!LooksLikeType(type)) {
            continue;
        }
        for (std::string_view word = NextWord(line, at); !word.empty(); word = NextWord(line, at)) {
            // Words holding a dot are skipped; emplace leaves an existing key alone, which keeps
            // an extension's first type.
            if (word.find('.') == std::string_view::npos) {
                list.types_.emplace(LowerCase(word), std::string(type));
            }
        }
    }
    return list;
}

std::string_view FileTypeList::TypeOf(std::string_view extension) const {
    // "" and "." and anything without a leading dot have no type.
    if (extension.size() < 2 || extension.front() != '.') {
        return {};
    }
    const auto found = types_.find(std::string(extension.substr(1)));
    return found == types_.end() ? std::string_view() : std::string_view(found->second);
}

}  // namespace lf
