#pragma once
// Decoding of a request target: the query is split off at the first "?" as sent, then path and
// query are each decoded once. Decoding once, after the split, is what lets a listing link
// reach any name: "%3F" is a question mark in a name, and "%25" a percent sign.

#include <string>
#include <string_view>

namespace lf {

// "%XY" with two hex digits (either case) becomes that byte, or nothing for byte 0; any other
// "%" stays as it is. Plus signs stay. Any thread.
std::string PercentDecode(std::string_view text);

struct DecodedTarget {
    std::string path;   // decoded, before the first "?"
    std::string query;  // decoded, from the first "?" on ("?" included), or empty
};

// Splits the raw target at its first "?" and decodes both parts. Any thread.
DecodedTarget DecodeTarget(std::string_view rawTarget);

}  // namespace lf
