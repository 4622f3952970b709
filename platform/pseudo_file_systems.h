#pragma once
// Tells apart the file systems that store files from those whose contents the kernel makes up as
// they are read: processes, devices and kernel state (/proc, /sys, /dev and their kin), where a
// walk through every folder never ends, repeats itself, or reads what no download should hold.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/file.h"

namespace lf::platform {

// Remembers each device once judged, so that a walk asks the system once per file system. A
// tmpfs stores files (/tmp) and is judged real, except the one that holds /dev. Used by one
// thread.
class PseudoFileSystems {
public:
    PseudoFileSystems();

    // True when what the path names (with `status`, its links followed) lies on a pseudo file
    // system, or is the /dev folder itself; false when that cannot be read.
    bool Holds(const std::string& nativePath, const FileStatus& status);

private:
    std::optional<FileStatus> devFolder_;  // /dev, when there is one
    bool devMountedApart_ = false;         // /dev is a file system of its own
    std::unordered_map<uint64_t, bool> judged_;
};

}  // namespace lf::platform
