/*
 * Checks ReverseResolver, which gets host names for IPv4 addresses through a look-up function it
 * is given. Each answer is cached, including the answer that there is no name, so concurrent
 * NameOf calls for one address share a single look-up. CachedNameOf reads only the cache. In
 * KnownName, the outer optional says whether the address is known and the inner one holds the
 * name.
 */
#include "connlog/reverse_resolver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace lf {
namespace {

TEST(ReverseResolverTest, OneLookUpPerAddressIsSharedByItsWaiters) {
    ConnectionList list(false);
    std::atomic<int> asked{0};
    ReverseResolver resolver(list, [&](uint32_t) -> std::optional<std::string> {
        ++asked;
        // The 200 ms sleep keeps the first look-up running while the other seven threads ask for
        // the same address.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return "host\x1b[2J.test";
    });
    EXPECT_FALSE(resolver.CachedNameOf(0x7F000001).has_value());

    std::vector<std::optional<std::string>> names(8);
    std::vector<std::thread> waiters;
    for (auto& name : names) {
        waiters.emplace_back([&] { name = resolver.NameOf(0x7F000001); });
    }
    for (auto& waiter : waiters) {
        waiter.join();
    }
    EXPECT_EQ(asked.load(), 1);
    for (const auto& name : names) {
        // The escape character in the returned name is replaced by '?', both in what the waiters
        // get and in the cache.
        EXPECT_EQ(name, "host?[2J.test");  // whoever answers for the address is a client too
    }
    EXPECT_EQ(resolver.CachedNameOf(0x7F000001), KnownName(std::string("host?[2J.test")));
    EXPECT_FALSE(resolver.CachedNameOf(0x7F000002).has_value());
}

// An address with no name gives nullopt, and is then cached as known with an empty name, so it is
// not looked up again.
TEST(ReverseResolverTest, AnAddressWithoutANameIsKnownToHaveNone) {
    ConnectionList list(false);
    ReverseResolver resolver(list, [](uint32_t) { return std::optional<std::string>(); });
    EXPECT_EQ(resolver.NameOf(0x0A000001), std::nullopt);
    KnownName known = resolver.CachedNameOf(0x0A000001);
    ASSERT_TRUE(known.has_value());
    EXPECT_FALSE(known->has_value());
}

}  // namespace
}  // namespace lf
