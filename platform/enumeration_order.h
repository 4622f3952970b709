#pragma once
// The order in which a folder's names are enumerated: "." and ".." first, then the names
// compared as UTF-16 code units after a simple upper-casing (SimpleUpperCase), ordinal; names
// that are not valid UTF-8 after all others, by their bytes. Names that upper-case alike follow
// their bytes, so the order is total. Pure; any thread.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lf::platform {

// Appends the name's key: keys compared bytewise (unsigned, a shorter prefix first) order names
// as the enumeration does, up to names that upper-case alike.
void AppendEnumerationKey(std::string& key, std::string_view name);

// True when the enumeration gives `a` before `b`.
bool EnumeratedBefore(std::string_view a, std::string_view b);

// The indices 0..count-1 in the enumeration order of their names, which stay where nameOf
// shows them until it returns. Throws std::bad_alloc when its memory (about 60 bytes a name,
// and a key for each name beyond ASCII) cannot be had.
std::vector<uint32_t> EnumerationOrder(size_t count,
                                       const std::function<std::string_view(uint32_t)>& nameOf);

}  // namespace lf::platform
