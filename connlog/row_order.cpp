/*
 * Reduces a cell to a SortKey for its column, holding a number compared first and then the cell's
 * bytes on a tie. CompareCellTexts and SortRows both compare these keys, so a single comparison
 * and a full sort agree. SortRows builds each row's key once and stable-sorts the keys. It then
 * moves the rows into the new order using the position saved in each key.
 */
#include "connlog/row_order.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "connlog/row_columns.h"

namespace lf {

namespace {

int Sign(int value) {
    return (value > 0) - (value < 0);
}

// Orders as memcmp over the shared prefix, then the shorter text first, so "ab" sorts before
// "abc". memcmp is only called when the shared prefix is non-empty.
int CompareBytes(std::string_view a, std::string_view b) {
    size_t common = std::min(a.size(), b.size());
    int result = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
    if (result != 0) {
        return Sign(result);
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The address's four octets as one number, first octet most significant.
uint32_t AddressKey(std::string_view text) {
    uint32_t key = 0;
    size_t pos = 0;
    for (int octet = 0; octet < 4; ++octet) {
        uint32_t value = 0;
        // Digits accumulate until a non-digit, and a missing octet reads as 0, so "10.1" keys as
        // 10.1.0.0.
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[pos++] - '0');
        }
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
        }
        // Only the low 8 bits of each octet are kept, so 300 becomes 44.
        key = (key << 8) | (value & 0xFF);
    }
    return key;
}

// Ranks a cell by its last two characters: empty is 0, "es" (as in "Bytes") is 1, "KB" through
// "PB" are 2 to 6, and anything else is 7. So "1023 Bytes" sorts before "1.00 KB".
int UnitRank(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    static constexpr std::string_view units[] = {"es", "KB", "MB", "GB", "TB", "PB"};
    std::string_view tail = text.size() >= 2 ? text.substr(text.size() - 2) : text;
    for (int rank = 0; rank < 6; ++rank) {
        if (tail == units[rank]) {
            return rank + 1;
        }
    }
    return 7;  // unknown units sort after every known one
}

float LeadingNumber(std::string_view text) {
    size_t length = 0;
    // Takes the run of dots and digits at the start, so "1.00 KB" gives 1.0 and a text starting
    // with a letter gives 0.
    while (length < text.size() && std::strchr(".0123456789", text[length]) != nullptr &&
           text[length] != '\0') {
        ++length;
    }
    std::string number(text.substr(0, length));
    return number.empty() ? 0.0f : std::strtof(number.c_str(), nullptr);
}

// A cell reduced to what its column compares: a number first, then the text's bytes.
struct SortKey {
    uint64_t number = 0;
    std::string_view text;
    // The row's index before sorting, so SortRows can move each row without comparing it again.
    uint32_t position = 0;
};

SortKey KeyOf(int column, uint32_t connectionNumber, std::string_view cell) {
    switch (column) {
        case kColumnAddress:
            // The text is left empty, so equal addresses tie.
            return {AddressKey(cell), {}};
        case kColumnDateTime:
            // The date text itself is ignored, and rows order by connection number.
            return {connectionNumber, {}};
        case kColumnElapsed:
            // Length comes first, so ".042" (4 characters) sorts before "01.000" (6): a longer
            // clock text has reached a larger unit.
            return {cell.size(), cell};
        case kColumnTransferred:
            // The leading number is never negative, so its bits order like its value.
            return {(static_cast<uint64_t>(UnitRank(cell)) << 32) |
                        std::bit_cast<uint32_t>(LeadingNumber(cell)),
                    {}};
        default:
            return {0, cell};
    }
}

int CompareKeys(const SortKey& a, const SortKey& b) {
    if (a.number != b.number) {
        return a.number < b.number ? -1 : 1;
    }
    return CompareBytes(a.text, b.text);
}

}  // namespace

int CompareCellTexts(int column, uint32_t numberA, std::string_view a, uint32_t numberB,
                     std::string_view b) {
    return CompareKeys(KeyOf(column, numberA, a), KeyOf(column, numberB, b));
}

void SortRows(std::vector<RowRef>& rows, int column, bool ascending) {
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (size_t position = 0; position < rows.size(); ++position) {
        const PackedRow& row = *rows[position];
        SortKey key = KeyOf(column, row.Number(), row.Cell(column));
        key.position = static_cast<uint32_t>(position);
        keys.push_back(key);
    }
    // Descending flips the test instead of reversing the result, so rows with equal keys keep
    // their current order either way.
    std::stable_sort(keys.begin(), keys.end(), [ascending](const SortKey& a, const SortKey& b) {
        int order = CompareKeys(a, b);
        return ascending ? order < 0 : order > 0;
    });
    std::vector<RowRef> sorted;
    sorted.reserve(rows.size());
    for (const SortKey& key : keys) {
        // The positions are distinct, so each row is moved exactly once.
        sorted.push_back(std::move(rows[key.position]));
    }
    rows = std::move(sorted);
}

}  // namespace lf
