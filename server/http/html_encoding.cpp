/*
 * Turns outside text into bytes fit for an HTML page or a link. Escape and AppendEscaped copy runs
 * of plain text whole and put a character reference from ReferenceFor in place of each special
 * character; quote marks are escaped only in the attribute form. The URL encoders walk the input a
 * byte at a time, keep the bytes IsPlainUrlByte accepts plus a few extra ones for each context,
 * and percent-encode the rest through AppendPercentEncoded.
 */
#include "server/http/html_encoding.h"

#include "platform/ascii.h"

namespace lf {
namespace {

// Letters, digits and the marks that both a path and a query keep as they are; each of those
// encoders adds its own extra marks.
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

// The character reference for c, or nothing when c stands for itself.
std::string_view ReferenceFor(char c, bool quotes) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return quotes ? "&quot;" : std::string_view();
        case '\'':
            return quotes ? "&#39;" : std::string_view();
        default:
            return {};
    }
}

// Plain runs go in whole: names seldom hold anything to escape.
void AppendEscaped(std::string& escaped, std::string_view text, bool quotes) {
    // from marks the start of the run not yet copied. Each reference flushes that run and then
    // itself, so "a<b" appends "a", then "&lt;", then the tail "b".
    size_t from = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        std::string_view reference = ReferenceFor(text[at], quotes);
        if (!reference.empty()) {
            escaped.append(text.substr(from, at - from)).append(reference);
            from = at + 1;
        }
    }
    // The tail after the last escaped character, or the whole text when nothing needed escaping.
    escaped.append(text.substr(from));
}

std::string Escape(std::string_view text, bool quotes) {
    std::string escaped;
    // Escaping only ever lengthens the text, so its own size is a lower bound.
    escaped.reserve(text.size());
    AppendEscaped(escaped, text, quotes);
    return escaped;
}

}  // namespace

std::string EscapeHtmlText(std::string_view text) {
    return Escape(text, false);
}

std::string EscapeHtmlAttribute(std::string_view text) {
    return Escape(text, true);
}

void AppendHtmlText(std::string& out, std::string_view text) {
    AppendEscaped(out, text, false);
}

void AppendUrlPath(std::string& out, std::string_view path) {
    // A path that begins with "/" has no relative first segment. For "a:b/c:d", the first ":"
    // becomes %3A and the second is kept.
    bool inFirstRelativeSegment = path.empty() || path.front() != '/';
    for (char c : path) {
        if (c == '/') {
            inFirstRelativeSegment = false;
        }
        if (IsPlainUrlByte(c) || (c == ':' && !inFirstRelativeSegment)) {
            out.push_back(c);
        } else {
            // The cast makes bytes above 0x7F reach the encoder as 128 to 255 rather than as
            // negative values.
            AppendPercentEncoded(out, static_cast<unsigned char>(c));
        }
    }
}

std::string EncodeUrlQuery(std::string_view query) {
    std::string out;
    out.reserve(query.size());
    for (char c : query) {
        if (IsPlainUrlByte(c) || c == '?' || c == ':') {
            out.push_back(c);
        } else {
            AppendPercentEncoded(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string EncodeHeaderUrl(std::string_view url) {
    std::string encoded;
    encoded.reserve(url.size());
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Below 0x21 covers control bytes and the space; 0x7F and above covers DEL and every byte
        // beyond ASCII. A "%" in the URL is kept, so escapes already present are not encoded a
        // second time.
        if (byte < 0x21 || byte >= 0x7F) {
            AppendPercentEncoded(encoded, byte);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

}  // namespace lf
