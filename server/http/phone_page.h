#pragma once
// Generated pages made to fit a phone's screen: a viewport of the device's width and an inline
// style sheet over the pages' own markup, so that text reads without zooming, every link is a
// finger's height and nothing scrolls sideways. The markup itself, its links and texts stay
// as they are; nothing is loaded from elsewhere.

#include <string>
#include <string_view>

#include "server/http/http_response.h"

namespace lf {

// What a page's head gains, right after its "<HEAD>".
extern const std::string_view kPhonePageHead;

// The page with kPhonePageHead inserted after its first "<HEAD>" (or "<head>"); a page
// without one, or with kPhonePageHead there already, is returned as it is. Any thread.
std::string PageForPhones(std::string_view page);

// The same on a whole response: its page, after the status line and headers, when it starts
// with "<HTML><HEAD>". A response without a page (HEAD, a file's head) is left as it is.
void FitResponseForPhones(Response& response);

}  // namespace lf
