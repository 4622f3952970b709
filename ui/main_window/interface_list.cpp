/*
 * Builds the addresses offered as a local interface and picks the one to preselect. The addresses
 * come from the host name's IPv4 address and the local interfaces, plus an empty entry and
 * loopback, sorted without duplicates.
 */
#include "ui/main_window/interface_list.h"

#include <algorithm>

#include "platform/name_resolution.h"
#include "platform/socket.h"

namespace lf::ui {

InterfaceEntries LocalInterfaceEntries() {
    QStringList addresses;
    bool resolved = false;
    const std::string host = platform::LocalHostName();
    if (!host.empty()) {
        if (auto address = platform::LookUpAddress(host)) {
            addresses << QString::fromStdString(platform::FormatDottedIPv4(*address));
            resolved = true;
        }
    }
    // The host name often names loopback only; the interfaces know the real addresses.
    for (const std::string& address : platform::LocalIPv4Addresses()) {
        addresses << QString::fromStdString(address);
        resolved = true;
    }
    return MakeInterfaceEntries(addresses, resolved);
}

InterfaceEntries MakeInterfaceEntries(const QStringList& addresses, bool resolved) {
    InterfaceEntries result;
    result.resolved = resolved;
    result.entries << QString() << QStringLiteral("127.0.0.1");
    // An unresolved list offers only the empty entry and 127.0.0.1.
    if (resolved) {
        result.entries << addresses;
    }
    // An empty string sorts before any other, so index 0 is always the empty entry. Sorting first
    // also lets unique drop duplicates, such as loopback found again among the addresses.
    std::sort(result.entries.begin(), result.entries.end());
    result.entries.erase(std::unique(result.entries.begin(), result.entries.end()),
                         result.entries.end());
    return result;
}

int ChooseInterfaceEntry(const InterfaceEntries& entries, const QString& remembered) {
    if (!entries.resolved) {
        return -1;
    }
    if (!remembered.isEmpty()) {
        for (int i = 0; i < entries.entries.size(); ++i) {
            // Prefix match, first hit in sorted order: a remembered "127" picks 127.0.0.1. A value
            // with no match falls back to index 0, the empty entry.
            if (entries.entries[i].startsWith(remembered)) {
                return i;
            }
        }
    }
    return 0;
}

}  // namespace lf::ui
