/*
 * Checks HttpDateFrom against fixed counts of seconds since the Unix epoch, including a negative
 * count and a leap day. It also checks that HttpDateNow has the fixed-width GMT shape of a Date
 * header.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "server/http/http_response.h"

namespace lf {
namespace {

// One thread asks for several times in turn, some again: each answer is its own time's text.
TEST(HttpDateTest, EachTimeGetsItsOwnText) {
    struct Case {
        int64_t seconds;
        const char* text;
    };
    // The same second, asked for again after other times and at the end, must give its own text
    // each time, so no earlier answer carries over into a later one.
    const Case cases[] = {
        {-1, "Wed, 31 Dec 1969 23:59:59 GMT"},        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"}, {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {784111778, "Sun, 06 Nov 1994 08:49:38 GMT"}, {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(HttpDateFrom(c.seconds), c.text);
    }
}

TEST(HttpDateTest, NowHasTheDateHeadersShape) {
    const std::regex shape(
        "(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} \\d\\d:\\d\\d:\\d\\d GMT");
    // HttpDateNow is called before and after an HttpDateFrom call, so both answers are checked
    // next to a fixed one.
    EXPECT_TRUE(std::regex_match(HttpDateNow(), shape)) << HttpDateNow();
    EXPECT_TRUE(std::regex_match(HttpDateFrom(0), shape));
    EXPECT_TRUE(std::regex_match(HttpDateNow(), shape)) << HttpDateNow();
}

}  // namespace
}  // namespace lf
