#pragma once
// The bounds of a folder archive's walk, kept low in the house so that the connection's context
// and the engine's seams can carry them without knowing archives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/file.h"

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
    // What the entries of every archive in progress hold together (names and the entries' own
    // room, some 14 MiB for one at the bounds): a walk that would pass it is refused as one past
    // its own bounds is, so that any number of archives at once hold no more than two or three
    // large ones do.
    uint64_t mostHeldTogether = 32 << 20;
    // True for a file or folder (its native path, its status with links followed) that lies on
    // a pseudo file system. Empty: the system's judgement.
    std::function<bool(const std::string& nativePath, const platform::FileStatus& status)>
        isPseudoFileSystem{};
};

}  // namespace lf
