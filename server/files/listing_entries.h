#pragma once
// A listing's entries while it is made, packed: every name in one buffer, and per entry only
// where its name lies, its size and its kind, so that a big folder costs little more than its
// names. Used by one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/files/listing_order.h"

namespace lf {

class PackedListingEntries final : public ListingSortSource {
public:
    void Add(std::string_view name, uint64_t size, bool isFolder, bool isDrive);
    // Gives the memory back.
    void Clear();

    size_t Count() const override { return entries_.size(); }
    std::string_view Name(uint32_t index) const override;
    uint64_t Size(uint32_t index) const override { return entries_[index].size; }
    bool IsFolder(uint32_t index) const override { return entries_[index].isFolder; }
    bool IsDrive(uint32_t index) const { return entries_[index].isDrive; }
    // Ask the processor to fetch an entry, or its name, before they are read: read out of
    // their order, a big folder's entries would otherwise wait on memory one by one.
    void PrefetchEntry(uint32_t index) const { __builtin_prefetch(&entries_[index]); }
    void PrefetchName(uint32_t index) const {
        __builtin_prefetch(names_.data() + entries_[index].nameAt);
    }

private:
    struct Entry {
        uint64_t size;
        uint64_t nameAt;
        uint32_t nameLength;
        bool isFolder;
        bool isDrive;
    };

    std::string names_;
    std::vector<Entry> entries_;
};

}  // namespace lf
