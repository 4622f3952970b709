#pragma once
// Clocks and calendar times the engine shows or compares.

#include <cstdint>

namespace lf::platform {

// Milliseconds of a steady clock that starts near 0 with the process; wraps after 49 days
// like the 32-bit tick counters that elapsed times are computed from.
uint32_t ProcessMillis();

struct CalendarTime {
    int year = 1970;
    int month = 1;  // 1 = January
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 4;  // 0 = Sunday
};

CalendarTime LocalTimeNow();
CalendarTime UtcTimeNow();
CalendarTime UtcFromSeconds(int64_t secondsSince1970);
int64_t SecondsSince1970();
int64_t NanosecondsSince1970();

}  // namespace lf::platform
