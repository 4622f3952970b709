/*
 * Calls getaddrinfo, getnameinfo, gethostname and getifaddrs, converting between their network
 * byte order and the host byte order callers use.
 */
#include "platform/name_resolution.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include "platform/socket.h"

namespace lf::platform {

std::optional<uint32_t> LookUpAddress(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // SOCK_STREAM keeps one entry per address instead of one per socket type; with AF_INET only,
    // ai_addr is a sockaddr_in.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return std::nullopt;
    }
    uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return address;
}

std::optional<std::string> LookUpName(uint32_t address) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr.s_addr = htonl(address);
    char name[NI_MAXHOST];
    if (::getnameinfo(reinterpret_cast<sockaddr*>(&peer), sizeof peer, name, sizeof name, nullptr,
                      0, NI_NAMEREQD) != 0) {
        return std::nullopt;
    }
    return std::string(name);
}

std::string LocalHostName() {
    char name[256] = {};
    // One byte is held back and the buffer starts zeroed, so the name ends in a 0 even when
    // gethostname truncates it.
    if (::gethostname(name, sizeof name - 1) != 0) {
        return {};
    }
    return name;
}

std::vector<std::string> LocalIPv4Addresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        return addresses;
    }
    for (ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        // Entries without an address or of another family are skipped; an interface with several
        // IPv4 addresses yields each one.
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        auto* inet = reinterpret_cast<sockaddr_in*>(item->ifa_addr);
        addresses.push_back(FormatDottedIPv4(ntohl(inet->sin_addr.s_addr)));
    }
    ::freeifaddrs(list);
    return addresses;
}

}  // namespace lf::platform
