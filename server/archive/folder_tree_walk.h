#pragma once
// The walk through a folder's tree that its archive is made from. Every real folder is walked
// at most once, a link that leads back into the tree or to a folder above it is never followed,
// and pseudo file systems (/proc, /sys, /dev and their kin) are left out, so that no tree is
// endless; the walk is bounded in entries, name bytes and time all the same, and ends as soon
// as its client has gone.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "server/archive/zip_layout.h"
#include "server/common/archive_walk_rules.h"

namespace lf {

// A walk's part of what every archive in progress holds together; given back when the archive
// that holds the entries goes.
class HeldArchiveShare {
public:
    HeldArchiveShare() = default;
    ~HeldArchiveShare();
    HeldArchiveShare(HeldArchiveShare&& other) noexcept : bytes_(std::exchange(other.bytes_, 0)) {}
    HeldArchiveShare& operator=(HeldArchiveShare&& other) noexcept;
    HeldArchiveShare(const HeldArchiveShare&) = delete;
    HeldArchiveShare& operator=(const HeldArchiveShare&) = delete;

    // Takes `bytes` more; false (taking nothing) when all archives together would pass `most`.
    bool Take(uint64_t bytes, uint64_t most);

private:
    uint64_t bytes_ = 0;
};

struct FolderTree {
    enum class Outcome {
        Walked,        // entries holds the tree
        TooLarge,      // past a bound of entries, name bytes or time
        SystemFolder,  // the folder itself lies on a pseudo file system
        ClientGone,    // the client left during the walk
    };
    Outcome outcome = Outcome::Walked;
    // Every folder (empty ones too) and every regular file that could be opened, under `top`,
    // in the enumeration order within each folder; only when walked.
    std::vector<ZipEntry> entries;
    HeldArchiveShare held;  // what the entries count for; kept as long as they are
};

// Walks a native folder ("/srv/photos/") into entries named under `top` ("photos/"). clientGone
// is asked at every folder and every few dozen entries; it may be empty. A thread that may wait
// for the disk.
FolderTree WalkFolderTree(const std::string& nativeFolder, const std::string& top,
                          const ArchiveWalkRules& rules = {},
                          const std::function<bool()>& clientGone = {});

}  // namespace lf
