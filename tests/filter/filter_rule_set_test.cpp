/*
 * Tests the client check of FilterRuleSet against its source must and must-not range lists. An
 * address is admitted when the must list is empty or one of its inclusive ranges holds it, and no
 * must-not range holds it. A range whose start is above its end holds nothing. Setting a list
 * replaces it whole, and checks may run while another thread replaces the lists.
 */
#include "filter/filter_rule_set.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/socket.h"

namespace lf {
namespace {

uint32_t Ip(const char* dotted) {
    return platform::ParseDottedIPv4(dotted).value();
}

IpRange Range(const char* start, const char* end) {
    return {Ip(start), Ip(end)};
}

TEST(FilterRuleSetTest, StartsEmptyAndAdmitsEveryone) {
    FilterRuleSet rules;
    EXPECT_TRUE(rules.IsClientAllowed(Ip("10.0.0.1")));
    EXPECT_TRUE(rules.IsClientAllowed(0));
    EXPECT_TRUE(rules.IsClientAllowed(0xFFFFFFFF));
}

TEST(FilterRuleSetTest, AdmitsByMustAndMustNotLists) {
    const std::vector<IpRange> lan = {Range("192.168.0.1", "192.168.0.255")};
    const std::vector<IpRange> seven = {Range("192.168.0.7", "192.168.0.7")};
    const std::vector<IpRange> everything = {Range("0.0.0.0", "255.255.255.255")};
    struct Case {
        const char* description;
        std::vector<IpRange> must;
        std::vector<IpRange> mustNot;
        const char* address;
        bool admitted;
    };
    const Case cases[] = {
        {"both empty", {}, {}, "8.8.8.8", true},
        {"lower bound inclusive", lan, {}, "192.168.0.1", true},
        {"upper bound inclusive", lan, {}, "192.168.0.255", true},
        {"just above the range", lan, {}, "192.168.1.0", false},
        {"just below the range", lan, {}, "192.168.0.0", false},
        {"far outside", lan, {}, "10.0.0.1", false},
        {"must-not inside must", lan, seven, "192.168.0.7", false},
        {"next to must-not", lan, seven, "192.168.0.8", true},
        {"must-not without must", {}, seven, "192.168.0.7", false},
        {"must-not everything", {}, everything, "1.2.3.4", false},
        {"must-not everything, top", {}, everything, "255.255.255.255", false},
        {"unsigned comparison", {Range("100.0.0.0", "200.0.0.0")}, {}, "150.1.2.3", true},
        {"above a high range", {Range("100.0.0.0", "200.0.0.0")}, {}, "200.0.0.1", false},
        {"start above end matches nothing", {Range("10.0.0.9", "10.0.0.1")}, {}, "10.0.0.5", false},
        {"reversed must-not matches nothing",
         {},
         {Range("10.0.0.9", "10.0.0.1")},
         "10.0.0.5",
         true},
        {"second of several ranges",
         {Range("1.0.0.0", "1.0.0.9"), lan[0]},
         {},
         "192.168.0.3",
         true},
        {"overlapping and duplicate",
         {lan[0], lan[0], Range("192.168.0.0", "192.168.0.9")},
         {},
         "192.168.0.4",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // A fresh rule set per case keeps one case's lists from affecting the next.
        FilterRuleSet rules;
        rules.SetSourceMustRanges(c.must);
        rules.SetSourceMustNotRanges(c.mustNot);
        EXPECT_EQ(rules.IsClientAllowed(Ip(c.address)), c.admitted);
    }
}

TEST(FilterRuleSetTest, EmptyListEmptiesTheField) {
    FilterRuleSet rules;
    rules.SetSourceMustRanges({Range("10.0.0.1", "10.0.0.1")});
    rules.SetSourceMustNotRanges({Range("10.0.0.1", "10.0.0.1")});
    EXPECT_FALSE(rules.IsClientAllowed(Ip("10.0.0.1")));
    EXPECT_FALSE(rules.IsClientAllowed(Ip("10.0.0.2")));
    rules.SetSourceMustRanges({});
    EXPECT_TRUE(rules.IsClientAllowed(Ip("10.0.0.2")));
    rules.SetSourceMustNotRanges({});
    EXPECT_TRUE(rules.IsClientAllowed(Ip("10.0.0.1")));
}

// Checks on one thread while another replaces the lists (ThreadSanitizer watches the lock).
TEST(FilterRuleSetTest, ChecksRunSafelyDuringReplacement) {
    FilterRuleSet rules;
    const std::vector<IpRange> wide(50, Range("10.0.0.0", "10.255.255.255"));
    const std::vector<IpRange> narrow = {Range("10.0.0.1", "10.0.0.1")};
    std::atomic<bool> done{false};
    std::thread applier([&] {
        for (int i = 0; i < 2000; ++i) {
            rules.SetSourceMustRanges(i % 2 ? wide : narrow);
        }
        done = true;
    });
    int checks = 0;
    // The loop runs at least once even if the applier finishes first, and stops once done is set.
    while (!done || checks == 0) {
        EXPECT_TRUE(rules.IsClientAllowed(Ip("10.0.0.1")));
        ++checks;
    }
    applier.join();
}

}  // namespace
}  // namespace lf
