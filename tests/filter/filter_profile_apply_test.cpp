/*
 * Checks the text conversions between dialog fields and filter values: range items parsed into
 * IpRange and printed back, port boxes split into 16-bit ports and joined with commas, and size
 * boxes read as unsigned 32-bit numbers. Each test walks a table of inputs and traces each case by
 * its input text.
 */
#include "filter/filter_profile.h"

#include <gtest/gtest.h>

#include "platform/socket.h"

namespace lf {
namespace {

uint32_t Ip(const char* dotted) {
    return platform::ParseDottedIPv4(dotted).value();
}

TEST(FilterProfileFieldsTest, RangeItemsReadAsTheDialogWritesThem) {
    struct Case {
        const char* item;
        const char* start;
        const char* end;
    };
    // A dash splits the start from the end, and each side is parsed on its own, so one bad side
    // does not spoil the other. Any side that cannot be parsed, including an empty one, is
    // expected as 255.255.255.255.
    const Case cases[] = {
        {"10.0.0.1 - 10.0.0.9", "10.0.0.1", "10.0.0.9"},
        {"10.0.0.9 - 10.0.0.1", "10.0.0.9", "10.0.0.1"},  // not swapped
        {"0.0.0.0 - 255.255.255.254", "0.0.0.0", "255.255.255.254"},
        {"10.0.0.7", "10.0.0.7", "10.0.0.7"},              // no dash: one address
        {"junk - 1.2.3.4", "255.255.255.255", "1.2.3.4"},  // unparsable is the "none" value
        {"1.2.3.4 -", "1.2.3.4", "255.255.255.255"},
        {"-", "255.255.255.255", "255.255.255.255"},
        {"", "255.255.255.255", "255.255.255.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        IpRange range = RangeFromItem(c.item);
        EXPECT_EQ(range.start, Ip(c.start));
        EXPECT_EQ(range.end, Ip(c.end));
    }
    EXPECT_EQ(RangeItemText({Ip("192.168.0.1"), Ip("192.168.0.255")}),
              "192.168.0.1 - 192.168.0.255");
}

TEST(FilterProfileFieldsTest, PortsAreTheRunsOfDigits) {
    struct Case {
        const char* box;
        std::vector<uint16_t> ports;
    };
    // Any non-digit character separates ports. A number keeps only its low 16 bits, so 70000
    // becomes 70000 - 65536 = 4464 and 65536 becomes 0. A number too big for 32 bits first
    // saturates at 4294967295, whose low 16 bits are 65535.
    const Case cases[] = {
        {"", {}},
        {"no digits", {}},
        {"80", {80}},
        {"80, 8080;443 x", {80, 8080, 443}},
        {"80,8080,443,", {80, 8080, 443}},
        {"  7-9 ", {7, 9}},
        {"65535", {65535}},
        {"65536", {0}},
        {"70000", {4464}},                  // low 16 bits
        {"99999999999999999999", {65535}},  // beyond 32 bits first saturates
        {"007", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(PortsFromBox(c.box), c.ports);
    }
    EXPECT_EQ(PortBoxText({80, 8080, 443}), "80,8080,443");
    EXPECT_EQ(PortBoxText({}), "");
}

TEST(FilterProfileFieldsTest, SizeBoxesReadAsUnsignedNumbers) {
    struct Case {
        const char* box;
        uint32_t value;
    };
    // Leading spaces are skipped, and digits stop at the first other character, so "12abc" is 12.
    // A leading minus gives 0. A value past 4294967295, such as 99999999999, also reads as 0
    // instead of keeping its low bits.
    const Case cases[] = {
        {"", 0},           {"abc", 0},         {"0", 0},  {"1500", 1500},
        {"  42", 42},      {"12abc", 12},      {"-5", 0}, {"4294967295", 4294967295u},
        {"4294967296", 0}, {"99999999999", 0}, {" ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(SizeBoxValue(c.box), c.value);
    }
}

}  // namespace
}  // namespace lf
