#pragma once
// A file system's room, as a folder on it reports it. Kept at the bottom so that a connection's
// context can carry a reader without knowing where received files go.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace lf {

// A file system's room in bytes: what an ordinary user may still take, and its whole size.
struct FolderSpace {
    uint64_t available = 0;
    uint64_t total = 0;
};
// Reads the room of the file system a folder is on; nothing when it cannot be read.
using FolderSpaceReader = std::function<std::optional<FolderSpace>(const std::string& folder)>;

}  // namespace lf
