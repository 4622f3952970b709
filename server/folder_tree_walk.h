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
#include <vector>

#include "platform/file.h"
#include "server/zip_layout.h"

namespace lf {

// What one archive's walk may take before the archive is refused. The entries and their names
// are held while the archive is sent, so these bound its memory too: some 20 MiB for a tree at
// the bounds, under 48 MiB while the longest names are walked. The send itself, paced by its
// client, has no time bound. Tests lower the bounds, or judge file systems for themselves.
struct ArchiveWalkRules {
    // A tree of a photo library's size; / of a desktop system has several times as many.
    uint64_t mostEntries = 100000;
    // The entries' names in the archive, each with its folders' names before it.
    uint64_t mostNameBytes = 8 << 20;
    // Long enough for a cold disk under a large tree, short enough for a person waiting.
    std::chrono::milliseconds mostWalkTime{30000};
    // True for a file or folder (its native path, its status with links followed) that lies on
    // a pseudo file system. Empty: the system's judgement.
    std::function<bool(const std::string& nativePath, const platform::FileStatus& status)>
        isPseudoFileSystem{};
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
    // by name within each folder; only when walked.
    std::vector<ZipEntry> entries;
};

// Walks a native folder ("/srv/photos/") into entries named under `top` ("photos/"). clientGone
// is asked at every folder and every few dozen entries; it may be empty. A thread that may wait
// for the disk.
FolderTree WalkFolderTree(const std::string& nativeFolder, const std::string& top,
                          const ArchiveWalkRules& rules = {},
                          const std::function<bool()>& clientGone = {});

}  // namespace lf
