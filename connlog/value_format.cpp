#include "connlog/value_format.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "platform/ascii.h"

namespace lf {
namespace {

// Replaces every occurrence of token, scanning on after each inserted value.
void ReplaceAll(std::string& text, std::string_view token, std::string_view value) {
    for (size_t at = text.find(token); at != std::string::npos;
         at = text.find(token, at + value.size())) {
        text.replace(at, token.size(), value);
    }
}

// The platform gives each field as an unsigned 16-bit number.
std::string Printed(int field, int width) {
    std::string text;
    AppendDecimal(text, static_cast<uint16_t>(field), width);
    return text;
}

}  // namespace

std::string FormatDateTime(std::string_view format, const platform::CalendarTime& time) {
    // Noon reads 12 AM: only 13:00 and later are PM.
    int hour = static_cast<uint16_t>(time.hour);
    char letter = hour >= 13 ? 'P' : 'A';
    int hour12 = hour >= 13 ? hour - 12 : hour;
    if (hour12 == 0) {
        hour12 = 12;
    }
    std::string text(format);
    ReplaceAll(text, "%Y", Printed(time.year, 1));
    ReplaceAll(text, "%MY", Printed(time.month, 2));
    ReplaceAll(text, "%D", Printed(time.day, 2));
    ReplaceAll(text, "%AP", std::string{letter, 'M'});
    ReplaceAll(text, "%H12", Printed(hour12, 2));
    ReplaceAll(text, "%H24", Printed(hour, 2));
    ReplaceAll(text, "%MN", Printed(time.minute, 2));
    ReplaceAll(text, "%S", Printed(time.second, 2));
    ReplaceAll(text, "%MS", Printed(time.millisecond, 3));
    return text;
}

std::string FormatDateTimeNow(std::string_view format) {
    return FormatDateTime(format, platform::LocalTimeNow());
}

namespace {

// bytes / 2^shift with `decimals` places, rounded as printf rounds the exact value: to nearest,
// a tie to even. Only for counts a double holds exactly, so the quotient is exact too.
std::string ExactScaled(uint64_t bytes, int shift, int decimals, std::string_view unit) {
    const uint64_t scale = decimals == 2 ? 100 : decimals == 1 ? 10 : 1;
    const uint64_t scaled = bytes * scale;  // below 2^60
    uint64_t quotient = scaled >> shift;
    const uint64_t remainder = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    if (remainder > half || (remainder == half && (quotient & 1) != 0)) {
        ++quotient;
    }
    std::string text = std::to_string(quotient / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(quotient % scale);
        text.push_back('.');
        text.append(static_cast<size_t>(decimals) - fraction.size(), '0').append(fraction);
    }
    text.push_back(' ');
    text.append(unit);
    return text;
}

}  // namespace

std::string FormatByteSize(uint64_t bytes) {
    static constexpr std::array<const char*, 5> units = {"KB", "MB", "GB", "TB", "PB"};
    // printf is slow for the many sizes of a listing; below 2^53 integers give the same text.
    if (bytes < (uint64_t{1} << 53)) {
        if (bytes < 1024) {
            return std::to_string(bytes) + " Bytes";
        }
        for (size_t i = 0; i < units.size(); ++i) {
            const int shift = 10 * static_cast<int>(i + 1);
            if (bytes >= uint64_t{1} << (shift + 10)) {
                continue;
            }
            const int decimals = bytes < (uint64_t{10} << shift)    ? 2
                                 : bytes < (uint64_t{100} << shift) ? 1
                                                                    : 0;
            return ExactScaled(bytes, shift, decimals, units[i]);
        }
    }
    // The unit bounds are compared on the count as a double, as the text is printed from it.
    const double v = static_cast<double>(bytes);
    char text[64];
    if (v < 1024.0) {
        std::snprintf(text, sizeof text, "%.0f Bytes", v);
        return text;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        const int shift = 10 * static_cast<int>(i + 1);
        if (v >= std::ldexp(1.0, shift + 10)) {
            continue;
        }
        const double x = std::ldexp(v, -shift);
        const char* format = x < 10.0 ? "%.2f %s" : x < 100.0 ? "%.1f %s" : "%.0f %s";
        std::snprintf(text, sizeof text, format, x, units[i]);
        return text;
    }
    return {};
}

std::string FormatDuration(uint32_t milliseconds) {
    const uint64_t t = milliseconds;
    const auto days = static_cast<unsigned>(t / 86'400'000);
    const auto hours = static_cast<unsigned>(t % 86'400'000 / 3'600'000);
    const auto minutes = static_cast<unsigned>(t % 3'600'000 / 60'000);
    const auto seconds = static_cast<unsigned>(t % 60'000 / 1'000);
    const auto millis = static_cast<unsigned>(t % 1'000);
    if (t >= 31'536'000'000) {
        return {};
    }
    // Only the units the duration reaches are shown; the largest one unpadded when it is days.
    std::string text;
    if (days > 0) {
        AppendDecimal(text, days);
        text.push_back(':');
    }
    if (t >= 3'600'000) {
        AppendDecimal(text, hours, 2);
        text.push_back(':');
    }
    if (t >= 60'000) {
        AppendDecimal(text, minutes, 2);
        text.push_back(':');
    }
    if (t >= 1'000) {
        AppendDecimal(text, seconds, 2);
    }
    text.push_back('.');
    AppendDecimal(text, millis, 3);
    return text;
}

}  // namespace lf
