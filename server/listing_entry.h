#pragma once
// One row of a folder listing: an entry of the folder, or a drive under the virtual root.

#include <cstdint>
#include <string>

namespace lf {

struct ListingEntry {
    std::string name;       // as the file system gives it ("." and ".." included), or "C:"
    uint64_t size = 0;      // 0 for folders and drives
    bool isFolder = false;  // folders and drives
    bool isDrive = false;
};

}  // namespace lf
