#include "server/http/byte_range.h"

#include <gtest/gtest.h>

#include <string>

namespace lf {
namespace {

using Kind = RangeChoice::Kind;

struct RangeCase {
    const char* value;
    uint64_t size;
    Kind kind;
    uint64_t first = 0;
    uint64_t length = 0;
};

TEST(ChooseRangeTest, ReadsOneRangeAgainstTheSize) {
    const RangeCase cases[] = {
        {"bytes=0-0", 10, Kind::Part, 0, 1},
        {"bytes=2-5", 10, Kind::Part, 2, 4},
        {"bytes=9-9", 10, Kind::Part, 9, 1},
        {"bytes=4-", 10, Kind::Part, 4, 6},
        {"bytes=-3", 10, Kind::Part, 7, 3},
        {"bytes=-30", 10, Kind::Part, 0, 10},    // a suffix longer than the file
        {"bytes=5-500", 10, Kind::Part, 5, 5},   // cut at the end
        {"BYTES=1-2", 10, Kind::Part, 1, 2},     // the unit in any case
        {"Bytes = 1-2 ", 10, Kind::Part, 1, 2},  // blanks around "=" and the range
        {"bytes=\t1-2\t", 10, Kind::Part, 1, 2},
        {"bytes=1-2,", 10, Kind::Part, 1, 2},    // empty list elements do not count
        {"bytes=10-", 10, Kind::Unsatisfiable},  // starts at the end
        {"bytes=10-20", 10, Kind::Unsatisfiable},
        {"bytes=18446744073709551615-", 10, Kind::Unsatisfiable},  // the largest that fits
        {"bytes=-0", 10, Kind::Unsatisfiable},
        {"bytes=0-", 0, Kind::Unsatisfiable},  // nothing to give of an empty file
        {"bytes=-5", 0, Kind::Unsatisfiable},
        {"", 10, Kind::Whole},
        {"bytes=5-2", 10, Kind::Whole},      // last before first: ignored
        {"bytes=0-1,4-5", 10, Kind::Whole},  // several ranges: the whole file
        {"bytes=0-1, 0-1", 10, Kind::Whole},
        {"bytes=", 10, Kind::Whole},
        {"bytes=,", 10, Kind::Whole},
        {"bytes=-", 10, Kind::Whole},
        {"bytes=a-b", 10, Kind::Whole},
        {"bytes=1 - 2", 10, Kind::Whole},
        {"bytes=+1-2", 10, Kind::Whole},
        {"bytes=1-2-3", 10, Kind::Whole},
        {"bytes 1-2", 10, Kind::Whole},
        {"byte=1-2", 10, Kind::Whole},
        {"bytesx=1-2", 10, Kind::Whole},
        {"items=1-2", 10, Kind::Whole},
        // A first or suffix number that does not fit in 64 bits makes the range invalid, like
        // "5-2"; a last one that does not fit runs to the end.
        {"bytes=30000000000000000000-20000000000000000000", 10, Kind::Whole},
        {"bytes=5-99999999999999999999999", 10, Kind::Part, 5, 5},
        {"bytes=0-99999999999999999999", 10, Kind::Part, 0, 10},
        {"bytes=0-18446744073709551616", 10, Kind::Part, 0, 10},
        {"bytes=0-9x99999999999999999999", 10, Kind::Whole},
        {"bytes=99999999999999999999999-", 10, Kind::Whole},
        {"bytes=18446744073709551616-", 10, Kind::Whole},
        {"bytes=-18446744073709551616", 10, Kind::Whole},
    };
    for (const RangeCase& c : cases) {
        RangeChoice choice = ChooseRange(c.value, c.size);
        EXPECT_EQ(choice.kind, c.kind) << '"' << c.value << "\" of " << c.size;
        if (c.kind == Kind::Part) {
            EXPECT_EQ(choice.first, c.first) << c.value;
            EXPECT_EQ(choice.length, c.length) << c.value;
        }
    }
}

TEST(StrongEntityTagTest, NamesTheFileItsSizeAndItsTimeToTheNanosecond) {
    const platform::FileStatus status{.size = 1024,
                                      .lastWriteSeconds = 0x5f5e1000,
                                      .lastWriteNanoseconds = 999'999'999,
                                      .device = 0x803,
                                      .inode = 0x1a2b};
    EXPECT_EQ(StrongEntityTag(status), "\"803-1a2b-400-5f5e1000.3b9ac9ff\"");
    platform::FileStatus rewritten = status;
    rewritten.lastWriteNanoseconds = 1;  // the same second, another write
    EXPECT_NE(StrongEntityTag(rewritten), StrongEntityTag(status));
}

TEST(IfRangeNamesVersionTest, TagsMatchStronglyAndDatesOnlyForFilesASecondOld) {
    constexpr int64_t kSecond = 1'000'000'000;
    const std::string_view tag = "\"803-1a2b-400-5f5e1000.3b9ac9ff\"";
    const std::string_view date = "Sun, 06 Nov 1994 08:49:37 GMT";
    struct Case {
        std::string_view ifRange;
        int64_t age;
        bool named;
    };
    const Case cases[] = {
        {tag, 0, true},  // a tag names one version, however new
        {"W/\"803-1a2b-400-5f5e1000.3b9ac9ff\"", 100 * kSecond, false},  // weak: never
        {"\"803-1a2b-400-5f5e1000.3b9ac9fe\"", 100 * kSecond, false},
        {"\"803-1a2b-400-5f5e1000.3b9ac9ff", 100 * kSecond, false},
        {date, 100 * kSecond, true},
        {date, kSecond, true},
        {date, kSecond - 1, false},  // may yet be rewritten within its second
        {date, -kSecond, false},     // dated in the future
        {"Mon, 07 Nov 1994 08:49:37 GMT", 100 * kSecond, false},
        {"sun, 06 nov 1994 08:49:37 gmt", 100 * kSecond, false},  // compared exactly
        {"", 100 * kSecond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ifRange) + " age " + std::to_string(c.age));
        EXPECT_EQ(IfRangeNamesVersion(c.ifRange, {tag, date, c.age}), c.named);
    }
}

}  // namespace
}  // namespace lf
