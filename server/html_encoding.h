#pragma once
// Encoders for putting outside text into generated pages, one per context: HTML text, HTML
// attribute values and the path or query of a link. Pure functions; any thread.

#include <string>
#include <string_view>

namespace lf {

// Text between tags: "&", "<" and ">" become entities; every other byte stays.
std::string EscapeHtmlText(std::string_view text);

// A quoted attribute value: as text, and both quotes as well.
std::string EscapeHtmlAttribute(std::string_view text);

// The path of a link: every byte but letters, digits and "-._~!$()*+,;=@/:" is percent-encoded,
// and so is a ":" in the first segment of a relative path, where it would read as a scheme.
std::string EncodeUrlPath(std::string_view path);

// The query of a link ("?N=A?Filter=*.txt"): as a path, with "?" and every ":" kept.
std::string EncodeUrlQuery(std::string_view query);

}  // namespace lf
