/*
 * Checks the value renderers. FormatDateTime fills percent tokens from a CalendarTime, and
 * FormatDateTimeNow does the same with the local clock. FormatByteSize picks a unit from Bytes up
 * to PB and fewer decimals as the value grows. FormatDuration picks the shortest clock form that
 * fits. All are plain functions checked against tables of expected texts.
 */
#include "connlog/value_format.h"

#include <gtest/gtest.h>

#include <regex>

namespace lf {
namespace {

// The date is fixed to 2004-03-05, so the cases vary only the time of day.
platform::CalendarTime At(int hour, int minute, int second = 0, int millisecond = 0) {
    platform::CalendarTime time;
    time.year = 2004;
    time.month = 3;
    time.day = 5;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.millisecond = millisecond;
    return time;
}

TEST(FormatDateTimeTest, FillsTokensInTheirOrder) {
    struct Case {
        const char* format;
        platform::CalendarTime time;
        const char* expected;
    };
    platform::CalendarTime year12345 = At(1, 2);
    year12345.year = 12345;
    // Longer tokens win over shorter ones. For example, "%H1%H12%H244" at 15:02 gives "%H1" kept
    // as text, %H12 as 03, %H24 as 15, and a plain 4, which makes "%H103154". Lowercase spellings
    // are not tokens, and a five-digit year is printed in full.
    const Case cases[] = {
        {"%Y.%MY.%D - %H24:%MN:%S.%MS", At(14, 7, 9, 42), "2004.03.05 - 14:07:09.042"},
        {"no tokens at all", At(14, 7), "no tokens at all"},
        {"%y %h24 %ap %ms %mn", At(14, 7), "%y %h24 %ap %ms %mn"},
        {"", At(14, 7), ""},
        {"%", At(14, 7), "%"},
        {"100% %", At(14, 7), "100% %"},
        {"%H12 %AP", At(0, 30), "12 AM"},
        {"%H12 %AP", At(12, 30), "12 AM"},
        {"%H12 %AP", At(13, 30), "01 PM"},
        {"%H12 %AP", At(11, 59), "11 AM"},
        {"%H12 %AP", At(23, 0), "11 PM"},
        {"%H24", At(9, 5), "09"},
        {"%H24:%MN", At(0, 0), "00:00"},
        // A "%" before a token stays, and the value follows it.
        {"%%D", At(1, 2), "%05"},
        // %MS is not mistaken for %S, and %MY for %Y.
        {"%MS|%S|%MY|%Y", At(1, 2, 3, 4), "004|03|03|2004"},
        {"%S%S%S", At(1, 2, 7), "070707"},
        {"%H1%H12%H244", At(15, 2), "%H103154"},
        {"%Y", year12345, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(c.format, c.time), c.expected);
    }
}

TEST(FormatDateTimeTest, NowReadsTheLocalClock) {
    // The pattern allows four or more year digits, since the year is not cut to four.
    std::string text = FormatDateTimeNow(kDefaultDateTimeFormat);
    EXPECT_TRUE(
        std::regex_match(text, std::regex(R"(\d{4,}\.\d\d\.\d\d - \d\d:\d\d:\d\d\.\d\d\d)")))
        << text;
}

TEST(FormatByteSizeTest, ChoosesUnitAndDecimals) {
    struct Case {
        uint64_t bytes;
        const char* expected;
    };
    // Decimals are chosen before rounding: 10239 bytes is 9.999 KB, so it gets two decimals and
    // shows "10.00". Exact halves round to even: 1152 is 1.125 KB, which gives 1.12, and 103936 is
    // 101.5 KB, which gives 102. 2^53+1 as a double is 2^53, which shows as 8.00 PB.
    const Case cases[] = {
        {0, "0 Bytes"},
        {1, "1 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {10'239, "10.00 KB"},  // decimals are chosen before rounding
        {10'240, "10.0 KB"},
        {102'399, "100.0 KB"},
        {102'400, "100 KB"},
        // An exact half rounds to the even digit, at every number of decimals.
        {1'152, "1.12 KB"},
        {1'408, "1.38 KB"},
        {10'496, "10.2 KB"},
        {11'008, "10.8 KB"},
        {102'912, "100 KB"},
        {103'936, "102 KB"},
        {1'048'575, "1024 KB"},
        {1'048'576, "1.00 MB"},
        {1'073'741'824, "1.00 GB"},
        {5'368'709'120, "5.00 GB"},
        {uint64_t{1} << 40, "1.00 TB"},
        {uint64_t{1} << 50, "1.00 PB"},
        {(uint64_t{1} << 53) - 1, "8.00 PB"},
        {(uint64_t{1} << 53) + 1, "8.00 PB"},
        {(uint64_t{1} << 60) - 128, "1024 PB"},
        // Near 2^60 the count rounds up as a double and ends the scale.
        {(uint64_t{1} << 60) - 1, ""},
        {uint64_t{1} << 60, ""},
        {UINT64_MAX, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(FormatByteSize(c.bytes), c.expected);
    }
}

// Below one second the form is ".mmm", below a minute "ss.mmm", below an hour "mm:ss.mmm", and
// below a day "hh:mm:ss.mmm"; from one day on, an unpadded day count leads. UINT32_MAX is
// 4294967295 ms: 49 days leave 61367295 ms, which is 17 h, 2 min and 47.295 s.
TEST(FormatDurationTest, ChoosesTheClockForm) {
    struct Case {
        uint32_t milliseconds;
        const char* expected;
    };
    const Case cases[] = {
        {0, ".000"},
        {42, ".042"},
        {999, ".999"},
        {1'000, "01.000"},
        {59'999, "59.999"},
        {60'000, "01:00.000"},
        {3'599'999, "59:59.999"},
        {3'600'000, "01:00:00.000"},
        {3'723'004, "01:02:03.004"},
        {86'399'999, "23:59:59.999"},
        {86'400'000, "1:00:00:00.000"},
        {90'061'001, "1:01:01:01.001"},
        {UINT32_MAX, "49:17:02:47.295"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        EXPECT_EQ(FormatDuration(c.milliseconds), c.expected);
    }
}

}  // namespace
}  // namespace lf
