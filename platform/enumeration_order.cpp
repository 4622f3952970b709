#include "platform/enumeration_order.h"

#include <algorithm>
#include <cstring>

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

// What a name's key is read from: its own bytes, upper-cased as read where it is ASCII, or a
// key made for it.
struct KeySource {
    const char* bytes;
    uint32_t length;
    bool raiseAscii;
};

// Eight ASCII bytes with 'a'..'z' raised to upper case, all at once.
uint64_t RaisedAscii(uint64_t bytes) {
    constexpr uint64_t kEach = 0x0101010101010101ULL;
    const uint64_t fromA = bytes + (0x80 - 'a') * kEach;      // high bit set from 'a' on
    const uint64_t pastZ = bytes + (0x80 - 'z' - 1) * kEach;  // high bit set past 'z'
    const uint64_t lower = fromA & ~pastZ & (0x80 * kEach);
    return bytes - (lower >> 2);  // 0x80 >> 2 is the distance from 'a' to 'A'
}

bool IsAscii(std::string_view name) {
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Sixteen key bytes from `depth` on as one number that compares as they do, zeros past the end
// (no key holds a zero byte, so a shorter key comes first). Sixteen set most names apart at
// once, so that a folder is sorted in one pass of comparisons on numbers.
using KeyChunk = unsigned __int128;
constexpr uint32_t kChunkBytes = sizeof(KeyChunk);

KeyChunk Chunk(const KeySource& source, uint32_t depth) {
    unsigned char bytes[kChunkBytes] = {};
    if (depth < source.length) {
        std::memcpy(bytes, source.bytes + depth, std::min(kChunkBytes, source.length - depth));
    }
    uint64_t high, low;
    std::memcpy(&high, bytes, 8);
    std::memcpy(&low, bytes + 8, 8);
    if (source.raiseAscii) {
        high = RaisedAscii(high);
        low = RaisedAscii(low);
    }
    return (static_cast<KeyChunk>(__builtin_bswap64(high)) << 64) | __builtin_bswap64(low);
}

struct ChunkItem {
    KeyChunk chunk;
    uint32_t index;
};

// Sorts by the chunk at `depth`, then each run of equal chunks by the next, and so on: the
// comparisons stay on numbers held beside the indices. Keys that end alike follow their names.
void SortByKeys(ChunkItem* first, ChunkItem* last, uint32_t depth,
                const std::vector<KeySource>& sources,
                const std::function<std::string_view(uint32_t)>& nameOf) {
    std::sort(first, last,
              [](const ChunkItem& a, const ChunkItem& b) { return a.chunk < b.chunk; });
    for (ChunkItem* run = first; run != last;) {
        ChunkItem* end = run + 1;
        while (end != last && end->chunk == run->chunk) {
            ++end;
        }
        if (end - run > 1) {
            // A key may end right at the chunk's end while another with the same bytes goes on.
            const bool allEnded = std::all_of(run, end, [&](const ChunkItem& item) {
                return sources[item.index].length <= depth + kChunkBytes;
            });
            if (allEnded) {
                std::sort(run, end, [&](const ChunkItem& a, const ChunkItem& b) {
                    return nameOf(a.index) < nameOf(b.index);
                });
            } else {
                for (ChunkItem* item = run; item != end; ++item) {
                    item->chunk = Chunk(sources[item->index], depth + kChunkBytes);
                }
                SortByKeys(run, end, depth + kChunkBytes, sources, nameOf);
            }
        }
        run = end;
    }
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
    std::vector<uint32_t> order;
    order.reserve(count);
    if (count < 2) {
        for (uint32_t i = 0; i < count; ++i) {
            order.push_back(i);
        }
        return order;
    }
    // Where each name's key bytes lie. Most names are ASCII, whose key is the name upper-cased
    // as it is read; the others' keys are made here, in one buffer.
    std::vector<KeySource> sources(count);
    std::string madeKeys;
    std::vector<std::pair<uint32_t, size_t>> madeAt;
    std::vector<uint32_t> dots, dotDots, valid, invalid;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string_view name = nameOf(i);
        sources[i] = {name.data(), static_cast<uint32_t>(name.size()), false};
        if (name == ".") {
            dots.push_back(i);
        } else if (name == "..") {
            dotDots.push_back(i);
        } else if (IsAscii(name)) {
            sources[i].raiseAscii = true;
            valid.push_back(i);
        } else {
            const size_t start = madeKeys.size();
            if (AppendUpperUnits(madeKeys, name)) {
                madeAt.emplace_back(i, start);
                sources[i].length = static_cast<uint32_t>(madeKeys.size() - start);
                valid.push_back(i);
            } else {
                madeKeys.resize(start);
                invalid.push_back(i);
            }
        }
    }
    for (const auto& [index, start] : madeAt) {
        sources[index].bytes = madeKeys.data() + start;
    }
    std::vector<ChunkItem> items;
    for (const std::vector<uint32_t>* kind : {&dots, &dotDots, &valid, &invalid}) {
        items.clear();
        for (uint32_t index : *kind) {
            items.push_back({Chunk(sources[index], 0), index});
        }
        SortByKeys(items.data(), items.data() + items.size(), 0, sources, nameOf);
        for (const ChunkItem& item : items) {
            order.push_back(item.index);
        }
    }
    return order;
}

}  // namespace lf::platform
