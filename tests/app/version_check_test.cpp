#include "app/version_check.h"

#include <gtest/gtest.h>

#include "support/version_host.h"

namespace lf {
namespace {

TEST(VersionCheckTest, RequestNamesTheVersionFileProgramAndHost) {
    EXPECT_EQ(VersionCheckRequest("www.lanternfield.example"),
              "GET /LanternfieldWebServerV1.0.chk HTTP/1.1\r\n"
              "User-Agent: Lanternfield Web Server 1.0\r\n"
              "Host: www.lanternfield.example\r\n\r\n");
}

TEST(VersionCheckTest, EachAnswerOfTheHostGetsItsVerdict) {
    struct Case {
        const char* answer;
        VersionVerdict verdict;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", VersionVerdict::Latest},
        {"HTTP/1.1 404 Not Found\r\n\r\n", VersionVerdict::NewerExists},
        {"HTTP/1.1 301 Moved Permanently\r\nLocation: /x\r\n\r\n", VersionVerdict::Nothing},
        {"HTTP/1.1 500 Internal Server Error\r\n\r\n", VersionVerdict::Nothing},
        {"HTTP/", VersionVerdict::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        test::VersionHost host(c.answer);
        EXPECT_EQ(CheckForNewerVersion(std::chrono::seconds(5)), c.verdict);
        EXPECT_EQ(host.Request(),
                  "GET /LanternfieldWebServerV1.0.chk HTTP/1.1\r\n"
                  "User-Agent: Lanternfield Web Server 1.0\r\n"
                  "Host: www.lanternfield.example\r\n\r\n");
    }
}

TEST(VersionCheckTest, UnreachableHostsAreConnectionErrors) {
    {
        test::VersionHost closed(test::VersionHost::Mode::Closed);
        EXPECT_EQ(CheckForNewerVersion(std::chrono::seconds(5)), VersionVerdict::ConnectionError);
    }
    {
        test::VersionHost silent(test::VersionHost::Mode::Silent);
        auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(CheckForNewerVersion(std::chrono::milliseconds(300)),
                  VersionVerdict::ConnectionError);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    }
}

}  // namespace
}  // namespace lf
