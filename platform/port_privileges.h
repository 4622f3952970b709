#pragma once
// Who may listen on which port: ports below the system's lowest unprivileged port need the
// CAP_NET_BIND_SERVICE capability (root has it). Read from /proc, so that the first start can
// pick a port that works and a refused bind can say why.

#include <cstdint>
#include <string_view>

namespace lf::platform {

struct PortPrivileges {
    bool bindService = false;               // CAP_NET_BIND_SERVICE in the effective set
    uint32_t unprivilegedPortStart = 1024;  // net.ipv4.ip_unprivileged_port_start
};

// The running process's privileges. Any thread; reads two small files.
PortPrivileges CurrentPortPrivileges();

// The same from the texts of /proc/self/status and of the sysctl's file; a text that cannot be
// read gives the stricter answer (no capability, 1024).
PortPrivileges ParsePortPrivileges(std::string_view processStatus, std::string_view portStart);

bool MayListenOn(uint16_t port, const PortPrivileges& privileges);

}  // namespace lf::platform
