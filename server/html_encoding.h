#pragma once
// Escaping of outside text for generated HTML pages.

#include <string>
#include <string_view>

namespace lf {

// Text between tags: "&", "<" and ">" become character references. Any thread.
std::string EscapeHtmlText(std::string_view text);

// A double- or single-quoted attribute value: as EscapeHtmlText, plus both quote marks. Any thread.
std::string EscapeHtmlAttribute(std::string_view text);

}  // namespace lf
