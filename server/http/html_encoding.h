#pragma once
// Escaping of outside text for generated HTML pages, one encoder per context: HTML text,
// attribute values, and the path or query of a link.

#include <string>
#include <string_view>

namespace lf {

// Text between tags: "&", "<" and ">" become character references. Any thread.
std::string EscapeHtmlText(std::string_view text);

// A double- or single-quoted attribute value: as EscapeHtmlText, plus both quote marks. Any thread.
std::string EscapeHtmlAttribute(std::string_view text);

// EscapeHtmlText appending to `out`, for pages built piece by piece. Any thread.
void AppendHtmlText(std::string& out, std::string_view text);

// Appends the path of a link to `out`: every byte but letters, digits and "-._~!$()*+,;=@/:" is
// percent-encoded, and so is a ":" in the first segment of a relative path, where it would read
// as a scheme. Any thread.
void AppendUrlPath(std::string& out, std::string_view path);

// The query of a link ("?N=A?Filter=*.txt"): as a path, with "?" and every ":" kept. Any thread.
std::string EncodeUrlQuery(std::string_view query);

// A URL as a Location header carries it: control bytes, blanks and bytes beyond ASCII are
// percent-encoded, everything else kept as it came. Any thread.
std::string EncodeHeaderUrl(std::string_view url);

}  // namespace lf
