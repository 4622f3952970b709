// What one client's request can make the engine spend, over loopback: pages, processor time and
// rows stay bounded by the server's own sizes, whatever the request holds.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "integration/loopback_client.h"
#include "integration/server_fixture.h"
#include "server/listing.h"

namespace lf::test {
namespace {

using Clock = std::chrono::steady_clock;

class ClientCostTest : public ServerFixture {};

// A 60 KB query once made every folder link 60 KB long: 2,000 folders gave a page of 120 MB.
TEST_F(ClientCostTest, LongQueryDoesNotGrowEveryFolderLink) {
    for (int i = 0; i < 2000; ++i) {
        folder.MakeFolder("folder-" + std::to_string(i));
    }
    StartServing(DefaultOptions());
    const std::string query =
        "?N=A?Filter=" + std::string(30'000, '*') + "?pad=" + std::string(30'000, 'p');

    std::string page = Exchange(port, "GET /" + query + " HTTP/1.0\r\n\r\n", 60'000);

    ASSERT_TRUE(page.ends_with("</HTML>"));
    EXPECT_NE(page.find(R"(<A HREF="folder-7/?N=A?Filter=*">)"), std::string::npos);
    // The head carries the query's filter three times; each of the 2,002 rows stays short.
    EXPECT_LT(page.size(), 3 * query.size() + 2002 * 200);
}

// Sorting again by the key just applied changes nothing, so 15,000 of them cost what one does.
TEST_F(ClientCostTest, RepeatedSortKeyCostsAboutWhatOneDoes) {
    for (int i = 0; i < 4000; ++i) {
        folder.WriteFile("entry-" + std::to_string((i * 7919) % 4000), "x");
    }
    StartServing(DefaultOptions());
    std::string repeated;
    for (int i = 0; i < 15'000; ++i) {
        repeated += "?N=A";
    }
    auto timed = [&](const std::string& query) {
        Clock::time_point start = Clock::now();
        std::string page = Exchange(port, "GET /" + query + " HTTP/1.0\r\n\r\n", 60'000);
        EXPECT_TRUE(page.ends_with("</HTML>"));
        return Clock::now() - start;
    };
    timed("?N=A");  // the folder in the cache
    const auto once = timed("?N=A");
    const auto many = timed(repeated);
    EXPECT_LT(many, 5 * once + std::chrono::milliseconds(500));
}

}  // namespace
}  // namespace lf::test
