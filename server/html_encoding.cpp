#include "server/html_encoding.h"

namespace lf {
namespace {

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

}  // namespace lf
