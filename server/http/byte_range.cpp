/*
 * Turns a Range header into one RangeChoice and checks If-Range values against a file's
 * validators. ChooseRange strips the unit and "=", counts the comma-separated elements and hands a
 * lone one to ChooseOne, which clips it to the file's size. Every malformed request, and every
 * request for several ranges, falls back to the whole file.
 */
#include "server/http/byte_range.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/ascii.h"

namespace lf {
namespace {

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

// A range's last position: digits past 64 bits still name a byte beyond any file, so the range
// runs to the end.
std::optional<uint64_t> LastPosition(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    return ReadDecimal(digits).value_or(kHuge);
}

RangeChoice Part(uint64_t first, uint64_t last) {
    // first and last are both inclusive, so 0-499 is 500 bytes; each caller passes last no smaller
    // than first.
    return {RangeChoice::Kind::Part, first, last - first + 1};
}

constexpr RangeChoice kWhole{};
constexpr RangeChoice kUnsatisfiable{RangeChoice::Kind::Unsatisfiable, 0, 0};

// One "a-b", "a-" or "-n" against the size. A range whose numbers are not digits or do not fit
// 64 bits is invalid, and invalid ranges are ignored.
RangeChoice ChooseOne(std::string_view spec, uint64_t size) {
    const size_t dash = spec.find('-');
    if (dash == std::string_view::npos) {
        return kWhole;
    }
    const std::string_view before = spec.substr(0, dash);
    const std::string_view after = spec.substr(dash + 1);
    if (before.empty()) {
        std::optional<uint64_t> suffix = ReadDecimal(after);
        if (!suffix) {
            return kWhole;
        }
        // A suffix of zero asks for no bytes, and an empty file has none to give.
        if (*suffix == 0 || size == 0) {
            return kUnsatisfiable;
        }
        // For 1000 bytes, "-300" gives bytes 700-999, and "-5000" is clipped to the whole of
        // 0-999.
        return Part(size - std::min(*suffix, size), size - 1);
    }
    std::optional<uint64_t> first = ReadDecimal(before);
    // An open end ("500-") reads as kHuge, so against 1000 bytes it becomes 500-999.
    std::optional<uint64_t> last =
        after.empty() ? std::optional<uint64_t>(kHuge) : LastPosition(after);
    if (!first || !last || *last < *first) {
        return kWhole;
    }
    if (*first >= size) {
        return kUnsatisfiable;
    }
    return Part(*first, std::min(*last, size - 1));
}

}  // namespace

RangeChoice ChooseRange(std::string_view rangeValue, uint64_t size) {
    std::string_view value = TrimmedBlanks(rangeValue);
    constexpr std::string_view kUnit = "bytes";
    if (value.size() < kUnit.size() || !EqualsIgnoringCase(value.substr(0, kUnit.size()), kUnit)) {
        return kWhole;
    }
    value = TrimmedBlanks(value.substr(kUnit.size()));
    if (value.empty() || value.front() != '=') {
        return kWhole;
    }
    value.remove_prefix(1);
    // One range: a list of several (or of empty elements only) is served whole.
    std::string_view single;
    int ranges = 0;
    // start may reach value.size() so that a trailing empty element is visited; it is skipped like
    // any blank one, so "bytes=0-9," is still one range.
    for (size_t start = 0; start <= value.size();) {
        size_t comma = value.find(',', start);
        std::string_view element = TrimmedBlanks(
            value.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!element.empty()) {
            single = element;
            ++ranges;
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return ranges == 1 ? ChooseOne(single, size) : kWhole;
}

std::string StrongEntityTag(const platform::FileStatus& status) {
    char tag[96];
    // Four 64-bit fields of at most 16 hex digits each and one 32-bit field of at most 8, with the
    // quotes and separators, fill under 80 of the 96 bytes.
    std::snprintf(tag, sizeof tag, "\"%llx-%llx-%llx-%llx.%x\"",
                  static_cast<unsigned long long>(status.device),
                  static_cast<unsigned long long>(status.inode),
                  static_cast<unsigned long long>(status.size),
                  static_cast<unsigned long long>(status.lastWriteSeconds),
                  static_cast<unsigned>(status.lastWriteNanoseconds));
    return tag;
}

bool IfRangeNamesVersion(std::string_view ifRangeValue, const FileValidators& current) {
    constexpr int64_t kSecond = 1'000'000'000;
    // A value that starts like an entity tag is never read as a date; a weak "W/" tag can never
    // equal the strong tag, so it never matches.
    if (ifRangeValue.starts_with('"') || ifRangeValue.starts_with("W/")) {
        return ifRangeValue == current.entityTag;
    }
    return ifRangeValue == current.lastModified && current.ageNanoseconds >= kSecond;
}

}  // namespace lf
