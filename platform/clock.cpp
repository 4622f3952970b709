/*
 * Reads a process-relative steady clock and the wall clock, turning wall times into calendar
 * fields with 1-based months and full years.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace lf::platform {
namespace {

// Set during static initialisation, so ProcessMillis counts from about program start.
const auto processStart = std::chrono::steady_clock::now();

CalendarTime FromTm(const std::tm& tm, int millisecond) {
    return CalendarTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,  tm.tm_hour,
                        tm.tm_min,         tm.tm_sec,     millisecond, tm.tm_wday};
}

}  // namespace

uint32_t ProcessMillis() {
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    // The cast keeps the low 32 bits, so the count wraps about every 49.7 days.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

static CalendarTime Now(bool local) {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    // Seconds and milliseconds come from the same reading, so they agree.
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    if (local) {
        // The _r forms write into the caller's tm, so concurrent calls do not share a buffer.
        localtime_r(&seconds, &tm);
    } else {
        gmtime_r(&seconds, &tm);
    }
    return FromTm(tm, static_cast<int>(ms.count() % 1000));
}

CalendarTime LocalTimeNow() {
    return Now(true);
}
CalendarTime UtcTimeNow() {
    return Now(false);
}

CalendarTime UtcFromSeconds(int64_t secondsSince1970) {
    std::time_t seconds = static_cast<std::time_t>(secondsSince1970);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return FromTm(tm, 0);
}

int64_t SecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int64_t NanosecondsSince1970() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace lf::platform
