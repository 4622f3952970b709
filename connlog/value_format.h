#pragma once
// The looks of dates, byte counts and durations in the connection log, the log file and the
// folder listings. Stateless: any thread may call these at any time, concurrently.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace lf {

inline constexpr std::string_view kDefaultDateTimeFormat = "%Y.%MY.%D - %H24:%MN:%S.%MS";

// Fills the tokens %Y %MY %D %AP %H12 %H24 %MN %S %MS (in that order, case-sensitive, no
// escape for "%") with the given local time; every other text is copied unchanged.
std::string FormatDateTime(std::string_view format, const platform::CalendarTime& time);

// FormatDateTime with the local time read once at the moment of the call.
std::string FormatDateTimeNow(std::string_view format);

// "1023 Bytes", "1.00 KB", "10.0 MB", "100 GB" ... in units of 1024, up to PB. Empty for
// 2^60 bytes and more: the caller keeps whatever it showed before.
std::string FormatByteSize(uint64_t bytes);

// ".042", "01.000", "01:02:03.004", "1:01:01:01.001": a clock-style text without a unit.
// Every 32-bit count is below 365 days, where the text would end.
std::string FormatDuration(uint32_t milliseconds);

}  // namespace lf
