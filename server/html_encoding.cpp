/*
 * Escapes text for HTML and percent-encodes link paths and queries. Both HTML escapers share one
 * pass that swaps markup characters for entities, with the two quotes swapped only for attributes.
 * Both URL encoders keep the bytes IsPlainUrlByte allows and write every other byte as "%" and two
 * upper-case hex digits.
 */
#include "server/html_encoding.h"

namespace lf {
namespace {

bool IsPlainUrlByte(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
        return true;
    }
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '@':
        case '/':
            return true;
        default:
            return false;
    }
}

void AppendPercentEncoded(std::string& out, char c) {
    static constexpr char hex[] = "0123456789ABCDEF";
    // The cast keeps bytes of 0x80 and above from shifting as negative values: 0xE9 gives "%E9".
    const auto byte = static_cast<unsigned char>(c);
    out.push_back('%');
    out.push_back(hex[byte >> 4]);
    out.push_back(hex[byte & 0x0F]);
}

std::string Escape(std::string_view text, bool quotes) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += quotes ? "&quot;" : "\"";
                break;
            case '\'':
                escaped += quotes ? "&#39;" : "'";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

std::string EscapeHtmlText(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeHtmlAttribute(std::string_view text) {
    return Escape(text, true);
}

std::string EncodeUrlPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    // Only a relative path has a first segment where ":" could read as a scheme: "a:b/c:d" becomes
    // "a%3Ab/c:d", while "/a:b" keeps its colon because the flag starts false.
    bool inFirstRelativeSegment = path.empty() || path.front() != '/';
    for (char c : path) {
        if (c == '/') {
            inFirstRelativeSegment = false;
        }
        if (IsPlainUrlByte(c) || (c == ':' && !inFirstRelativeSegment)) {
            out.push_back(c);
        } else {
            AppendPercentEncoded(out, c);
        }
    }
    return out;
}

std::string EncodeUrlQuery(std::string_view query) {
    std::string out;
    out.reserve(query.size());
    for (char c : query) {
        // A query cannot be read as a scheme, so "?" and ":" are kept wherever they stand.
        if (IsPlainUrlByte(c) || c == '?' || c == ':') {
            out.push_back(c);
        } else {
            AppendPercentEncoded(out, c);
        }
    }
    return out;
}

}  // namespace lf
