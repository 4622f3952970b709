/*
 * Turns statvfs figures, counted in blocks, into bytes, and sets the share of a file system the
 * program leaves free.
 */
#include "platform/folder_space.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace lf {

std::optional<FolderSpace> ReadFolderSpace(const std::string& folder) {
    struct statvfs status {};
    if (::statvfs(folder.c_str(), &status) != 0) {
        return std::nullopt;
    }
    // f_frsize is the unit the block counts use; f_bsize stands in when it is 0.
    const uint64_t unit = status.f_frsize != 0 ? status.f_frsize : status.f_bsize;
    return FolderSpace{.available = uint64_t{status.f_bavail} * unit,
                       .total = uint64_t{status.f_blocks} * unit,
                       .blockSize = unit,
                       .freeFiles = status.f_favail,
                       .totalFiles = status.f_files};
}

uint64_t ReservedBytes(uint64_t total) {
    constexpr uint64_t kMostReservedBytes = uint64_t{1} << 30;
    // 5 % is total / 20: an 8 GiB file system keeps about 410 MiB back, and from 20 GiB up the
    // reserve stays at 1 GiB.
    return std::min(kMostReservedBytes, total / 20);
}

}  // namespace lf
