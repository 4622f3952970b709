/*
 * Checks how ServingUrls turns an interface address and a port into the URLs a listener can be
 * reached at. A table of cases runs against a fixed list of machine addresses, and one more check
 * runs against the machine's own list.
 */
#include "platform/serving_urls.h"

#include <gtest/gtest.h>

namespace lf::platform {
namespace {

using Urls = std::vector<std::string>;

TEST(ServingUrlsTest, AddressesOfTheInterfaceLoopbackLast) {
    // Loopback comes first and one address appears twice, so the cases show loopback moved to the
    // end and the repeat dropped.
    const Urls machine = {"127.0.0.1", "192.168.1.20", "10.0.0.5", "192.168.1.20"};
    struct Case {
        const char* what;
        std::string_view interfaceAddress;
        uint16_t port;
        Urls expected;
        UrlScheme scheme = UrlScheme::Http;
    };
    const Case cases[] = {
        {"every interface, system order, loopback last, once each",
         "",
         8080,
         {"http://192.168.1.20:8080/", "http://10.0.0.5:8080/", "http://127.0.0.1:8080/"}},
        {"0.0.0.0 is every interface; port 80 is not written",
         "0.0.0.0",
         80,
         {"http://192.168.1.20/", "http://10.0.0.5/", "http://127.0.0.1/"}},
        {"a chosen interface gives only its own address",
         "10.0.0.5",
         8000,
         {"http://10.0.0.5:8000/"}},
        {"a loopback interface", "127.0.0.1", 65535, {"http://127.0.0.1:65535/"}},
        {"https keeps port 80", "10.0.0.5", 80, {"https://10.0.0.5:80/"}, UrlScheme::Https},
        {"https leaves out 443",
         "",
         443,
         {"https://192.168.1.20/", "https://10.0.0.5/", "https://127.0.0.1/"},
         UrlScheme::Https},
        {"https on another port", "127.0.0.1", 8443, {"https://127.0.0.1:8443/"}, UrlScheme::Https},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ServingUrls(c.interfaceAddress, c.port, machine, c.scheme), c.expected);
    }
}

TEST(ServingUrlsTest, ThisMachineAlwaysHasItsLoopbackLast) {
    // With no address list given, the machine's own list is read; the check relies on the host
    // having a loopback address.
    Urls urls = ServingUrls("", 8080);
    ASSERT_FALSE(urls.empty());
    EXPECT_TRUE(urls.back().starts_with("http://127.")) << urls.back();
}

}  // namespace
}  // namespace lf::platform
