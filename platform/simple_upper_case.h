#pragma once
// The one-to-one upper-casing a case-insensitive file system keeps in its table: every code
// point to at most one code point, no locale, no expansion ("ß" stays "ß"). Pure; any thread.

namespace lf::platform {

// The code point's simple upper case, or the code point itself where it has none.
char32_t SimpleUpperCase(char32_t codePoint);

}  // namespace lf::platform
