#pragma once
// Decoding of "%XY" escapes in a request target.

#include <string>
#include <string_view>

namespace lf {

// Repeatedly takes the first "%", reads the hex digits after it (two, or one when only one
// follows) and replaces every occurrence of the three-byte sequence starting there by that
// byte, or by nothing for byte 0; a decoded "%" is decoded again ("%2541" -> "A"). Plus signs
// stay. A "%" not followed by a hex digit stays a literal percent sign and is never decoded
// again. Ends for every input, in O(n log n). Any thread.
std::string PercentDecode(std::string_view target);

}  // namespace lf
