/*
 * Decides whether a path lies on a kernel-made file system. /dev is matched by the device and
 * inode read at construction. Every other device is judged once, by its statfs type against a
 * fixed list, and the answer is cached per device.
 */
#include "platform/pseudo_file_systems.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <algorithm>
#include <array>

namespace lf::platform {
namespace {

// Kernel-made file systems by their statfs type. Those missing from <linux/magic.h> are
// spelt out.
constexpr std::array<uint64_t, 23> kPseudoTypes = {
    PROC_SUPER_MAGIC, SYSFS_MAGIC,        DEVPTS_SUPER_MAGIC,   DEBUGFS_MAGIC,  TRACEFS_MAGIC,
    SECURITYFS_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,  PSTOREFS_MAGIC, BPF_FS_MAGIC,
    BINFMTFS_MAGIC,   AUTOFS_SUPER_MAGIC, HUGETLBFS_MAGIC,      EFIVARFS_MAGIC, SELINUX_MAGIC,
    SMACK_MAGIC,      NSFS_MAGIC,         RDTGROUP_SUPER_MAGIC,
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x67596969,  // rpc_pipefs
    0x6e667364,  // nfsd
};

bool IsPseudoType(uint64_t type) {
    return std::find(kPseudoTypes.begin(), kPseudoTypes.end(), type) != kPseudoTypes.end();
}

}  // namespace

PseudoFileSystems::PseudoFileSystems() : devFolder_(StatusOf("/dev")) {
    const std::optional<FileStatus> root = StatusOf("/");
    // When /dev shares the root's device, only the /dev folder itself is matched, so the whole
    // root file system is not taken for pseudo.
    devMountedApart_ = devFolder_ && root && devFolder_->device != root->device;
}

bool PseudoFileSystems::Holds(const std::string& nativePath, const FileStatus& status) {
    if (devFolder_ && status.device == devFolder_->device &&
        (devMountedApart_ || status.inode == devFolder_->inode)) {
        return true;
    }
    auto known = judged_.find(status.device);
    if (known != judged_.end()) {
        return known->second;
    }
    struct statfs info {};
    // A path with a NUL byte cannot reach statfs whole, so it is refused. A failed call is not
    // cached, so that device is asked again next time.
    if (nativePath.find('\0') != std::string::npos || ::statfs(nativePath.c_str(), &info) != 0) {
        return false;
    }
    const bool pseudo = IsPseudoType(static_cast<uint64_t>(info.f_type));
    judged_.emplace(status.device, pseudo);
    return pseudo;
}

}  // namespace lf::platform
