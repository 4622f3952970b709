#pragma once
// A file system's room, as a folder on it reports it. Kept at the bottom so that a connection's
// context can carry a reader without knowing where received files go.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lf {

// A file system's room, as statvfs gives it: bytes an ordinary user may still take and the
// whole size; the block every file takes at least; inodes free and in all (0 in all: the file
// system does not count them).
struct FolderSpace {
    uint64_t available = 0;
    uint64_t total = 0;
    uint64_t blockSize = 4096;
    uint64_t freeFiles = 0;
    uint64_t totalFiles = 0;
};
// Reads the room of the file system a folder is on; nothing when it cannot be read.
using FolderSpaceReader = std::function<std::optional<FolderSpace>(const std::string& folder)>;

// Reads the room of the file system a folder is on (statvfs); nothing when it cannot be read.
// May wait for the disk.
std::optional<FolderSpace> ReadFolderSpace(const std::string& folder);

// What the program never takes from a file system of that size, for received files or for
// pages waiting for slow readers: min(1 GiB, 5 %).
uint64_t ReservedBytes(uint64_t total);

}  // namespace lf
