#include "server/http/phone_page.h"

#include <algorithm>

namespace lf {

// Quirks-mode tables keep the browser's medium size (16 px); FONT SIZE=3 is the same. Long
// names (a row's first cell) break anywhere rather than widen the page; sizes and types stay on
// one line. Taller links only on
// touch screens and narrow windows, so a desktop list stays compact.
const std::string_view kPhonePageHead =
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
    "<style>"
    "html{-webkit-text-size-adjust:100%;text-size-adjust:100%}"
    "body{margin:8px;font-size:16px;line-height:1.35;overflow-wrap:anywhere}"
    "table{max-width:100%;border-collapse:collapse}"
    "td{font-size:16px;overflow-wrap:anywhere;word-break:break-word}"
    "td+td{white-space:nowrap;overflow-wrap:normal}"
    "h1{font-size:1.6em}"
    "input,button,select{font-size:16px;min-height:44px}"
    "@media (pointer:coarse),(max-width:600px){"
    "table[bgcolor]{width:100%}"
    "td{padding:0 4px}"
    "a{display:inline-block;box-sizing:border-box;min-height:44px;padding:12px 2px;"
    "line-height:20px}"
    "td>a{display:block}"
    "}"
    "</style>";

namespace {

// Puts kPhonePageHead after the first "<HEAD>" (or "<head>") at or after `from`.
void InsertPhoneHead(std::string& text, size_t from) {
    const size_t head = std::min(text.find("<HEAD>", from), text.find("<head>", from));
    if (head == std::string::npos) {
        return;
    }
    const size_t after = head + std::string_view("<HEAD>").size();
    // A page fitted as it was made (a listing sent while it is made) is fitted once.
    if (text.compare(after, kPhonePageHead.size(), kPhonePageHead) != 0) {
        text.insert(after, kPhonePageHead);
    }
}

}  // namespace

std::string PageForPhones(std::string_view page) {
    std::string text(page);
    InsertPhoneHead(text, 0);
    return text;
}

void FitResponseForPhones(Response& response) {
    constexpr std::string_view kHeadEnd = "\r\n\r\n";
    const size_t headEnd = response.text.find(kHeadEnd);
    if (headEnd == std::string::npos) {
        return;
    }
    const size_t page = headEnd + kHeadEnd.size();
    // Only a page of our own: it starts with its head.
    if (response.text.compare(page, 12, "<HTML><HEAD>") == 0) {
        InsertPhoneHead(response.text, page);
    }
}

}  // namespace lf
