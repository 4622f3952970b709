#include "platform/enumeration_order.h"

#include <algorithm>
#include <numeric>

#include "platform/simple_upper_case.h"
#include "platform/utf8.h"

namespace lf::platform {
namespace {

// Leading bytes that put the kinds of names in their order.
constexpr char kDotKey = 1;
constexpr char kDotDotKey = 2;
constexpr char kValidKey = 3;
constexpr char kInvalidKey = 4;

// One UTF-16 code unit in UTF-8's layout, whose bytes keep the units' order.
void AppendUnit(std::string& key, char32_t unit) {
    if (unit < 0x80) {
        key.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
        key.push_back(static_cast<char>(0xC0 | (unit >> 6)));
        key.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
        key.push_back(static_cast<char>(0xE0 | (unit >> 12)));
        key.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    }
}

// Appends the upper-cased code units, or gives false (having appended part) when the name is
// not valid UTF-8.
bool AppendUpperUnits(std::string& key, std::string_view name) {
    size_t at = 0;
    while (at < name.size()) {
        const char c = name[at];
        if (static_cast<unsigned char>(c) < 0x80) {
            key.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c);
            ++at;
            continue;
        }
        char32_t decoded;
        if (DecodeUtf8(name, at, decoded) != Utf8Step::Decoded) {
            return false;
        }
        const char32_t upper = SimpleUpperCase(decoded);
        if (upper < 0x10000) {
            AppendUnit(key, upper);
        } else {
            AppendUnit(key, 0xD800 + ((upper - 0x10000) >> 10));
            AppendUnit(key, 0xDC00 + ((upper - 0x10000) & 0x3FF));
        }
    }
    return true;
}

}  // namespace

void AppendEnumerationKey(std::string& key, std::string_view name) {
    if (name == ".") {
        key.push_back(kDotKey);
        return;
    }
    if (name == "..") {
        key.push_back(kDotDotKey);
        return;
    }
    const size_t start = key.size();
    key.push_back(kValidKey);
    if (!AppendUpperUnits(key, name)) {
        key.resize(start);
        key.push_back(kInvalidKey);
        key.append(name);
    }
}

bool EnumeratedBefore(std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    AppendEnumerationKey(keyA, a);
    AppendEnumerationKey(keyB, b);
    const int order = keyA.compare(keyB);
    return order != 0 ? order < 0 : a < b;
}

std::vector<uint32_t> EnumerationOrder(size_t count,
                                       const std::function<std::string_view(uint32_t)>& nameOf) {
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    if (count < 2) {
        return order;
    }
    // All keys in one buffer, so a big folder does not hold a string per name.
    std::string keys;
    std::vector<size_t> keyAt(count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        keyAt[i] = keys.size();
        AppendEnumerationKey(keys, nameOf(i));
    }
    keyAt[count] = keys.size();
    auto keyOf = [&](uint32_t i) {
        return std::string_view(keys).substr(keyAt[i], keyAt[i + 1] - keyAt[i]);
    };
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const int byKey = keyOf(a).compare(keyOf(b));
        return byKey != 0 ? byKey < 0 : nameOf(a) < nameOf(b);
    });
    return order;
}

}  // namespace lf::platform
