/*
 * Each entry's name is appended to one shared buffer, and the entry keeps only its offset and
 * length there plus its size and kind; Name slices the buffer back out.
 */
#include "server/files/listing_entries.h"

namespace lf {

void PackedListingEntries::Add(std::string_view name, uint64_t size, bool isFolder, bool isDrive) {
    entries_.push_back(
        Entry{size, names_.size(), static_cast<uint32_t>(name.size()), isFolder, isDrive});
    names_.append(name);
}

void PackedListingEntries::Clear() {
    // Swapping with empty containers gives the capacity back, which clear() would keep.
    std::string().swap(names_);
    std::vector<Entry>().swap(entries_);
}

std::string_view PackedListingEntries::Name(uint32_t index) const {
    const Entry& entry = entries_[index];
    return std::string_view(names_).substr(entry.nameAt, entry.nameLength);
}

}  // namespace lf
