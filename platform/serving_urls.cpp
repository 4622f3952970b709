/*
 * Builds the URLs a server answers on. For every interface, the machine's addresses are
 * deduplicated and the loopback ones moved behind the rest; for one interface, only that address
 * is used. Each address is then formatted with the scheme and the port.
 */
#include "platform/serving_urls.h"

#include <algorithm>

#include "platform/name_resolution.h"

namespace lf::platform {
namespace {

bool ServesEveryInterface(std::string_view interfaceAddress) {
    return interfaceAddress.empty() || interfaceAddress == "0.0.0.0";
}

bool IsLoopback(std::string_view dotted) {
    return dotted.starts_with("127.");
}

std::string UrlOf(std::string_view dotted, uint16_t port, UrlScheme scheme) {
    const bool https = scheme == UrlScheme::Https;
    std::string url = https ? "https://" : "http://";
    url.append(dotted);
    if (port != (https ? 443 : 80)) {
        url.append(":").append(std::to_string(port));
    }
    return url.append("/");
}

}  // namespace

std::vector<std::string> ServingUrls(std::string_view interfaceAddress, uint16_t port,
                                     const std::vector<std::string>& machineAddresses,
                                     UrlScheme scheme) {
    std::vector<std::string> addresses;
    if (ServesEveryInterface(interfaceAddress)) {
        for (const std::string& address : machineAddresses) {
            // Only the first occurrence of an address is kept.
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
                addresses.push_back(address);
            }
        }
        std::stable_partition(addresses.begin(), addresses.end(),
                              [](const std::string& address) { return !IsLoopback(address); });
    } else {
        // The given address is used as written, without checking it against the machine's list.
        addresses.emplace_back(interfaceAddress);
    }
    std::vector<std::string> urls;
    urls.reserve(addresses.size());
    for (const std::string& address : addresses) {
        urls.push_back(UrlOf(address, port, scheme));
    }
    return urls;
}

std::vector<std::string> ServingUrls(std::string_view interfaceAddress, uint16_t port,
                                     UrlScheme scheme) {
    return ServingUrls(interfaceAddress, port, LocalIPv4Addresses(), scheme);
}

}  // namespace lf::platform
