/*
 * Builds and frees the immutable row and text blocks. Each is constructed in place at the start of
 * one malloc'd block, with its characters right after the header. Make and Changed gather one view
 * per column, pass the agent and referrer through the interner, and Pack copies the remaining
 * cells back to back, recording where each ends. Cell reads a shared column from its TextRef and
 * an inline one from those end offsets.
 */
#include "connlog/packed_row.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace lf {

namespace {

// The block and its text in one allocation; a failed allocation ends the program as new does.
void* AllocateBlock(size_t header, size_t text) {
    void* memory = std::malloc(header + text);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

}  // namespace

TextRef SharedText::Make(std::string_view text) {
    void* memory = AllocateBlock(sizeof(SharedText), text.size());
    // The constructor starts refs_ at 1, so the returned TextRef adopts that single reference
    // without a Retain.
    auto* shared = new (memory) SharedText(static_cast<uint32_t>(text.size()));
    if (!text.empty()) {
        // An empty view's data pointer may be null, which memcpy must not be given even for zero
        // bytes.
        std::memcpy(const_cast<char*>(shared->Chars()), text.data(), text.size());
    }
    return TextRef(shared);
}

void SharedText::Free(const SharedText* text) {
    text->~SharedText();
    std::free(const_cast<SharedText*>(text));
}

TextRef TextInterner::Intern(std::string_view text) {
    // Empty text is held as a null TextRef, which Cell reads back as an empty view.
    if (text.empty()) {
        return {};
    }
    for (const TextRef& known : recent_) {
        if (known && known->View() == text) {
            return known;
        }
    }
    // A miss overwrites the slots in turn: with kRecent 8 the ninth distinct text replaces the
    // first, dropping only the interner's reference while rows still hold theirs.
    TextRef made = SharedText::Make(text);
    recent_[next_] = made;
    next_ = (next_ + 1) % kRecent;
    return made;
}

int PackedRow::InlineSlot(int column) {
    // The shared columns are the agent (5) and the referrer (6); the others keep their order.
    return column < kColumnUserAgent ? column : column - 2;
}

RowRef PackedRow::Make(uint32_t connectionNumber, const Cells& cells, TextInterner& interner) {
    return Pack(connectionNumber, cells, interner.Intern(cells[kColumnUserAgent]),
                interner.Intern(cells[kColumnReferrer]), false);
}

RowRef PackedRow::With(std::initializer_list<std::pair<int, std::string_view>> changes,
                       TextInterner& interner) const {
    // With keeps this row's flag, so a finished row stays finished through later changes.
    return Changed(changes, interner, finished_);
}

RowRef PackedRow::Finishing(std::initializer_list<std::pair<int, std::string_view>> changes,
                            TextInterner& interner) const {
    return Changed(changes, interner, true);
}

RowRef PackedRow::Changed(std::initializer_list<std::pair<int, std::string_view>> changes,
                          TextInterner& interner, bool finished) const {
    Cells cells;
    for (int column = 0; column < kColumnCount; ++column) {
        cells[static_cast<size_t>(column)] = Cell(column);
    }
    TextRef agent = agent_, referrer = referrer_;
    for (const auto& [column, text] : changes) {
        cells[static_cast<size_t>(column)] = text;
        // Only a changed agent or referrer is interned again; unchanged ones keep their existing
        // references.
        if (column == kColumnUserAgent) {
            agent = interner.Intern(text);
        } else if (column == kColumnReferrer) {
            referrer = interner.Intern(text);
        }
    }
    return Pack(number_, cells, std::move(agent), std::move(referrer), finished);
}

RowRef PackedRow::Pack(uint32_t connectionNumber, const Cells& cells, TextRef agent,
                       TextRef referrer, bool finished) {
    // Only inline cells count towards the block size; the shared texts live in their own blocks.
    size_t total = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        if (column != kColumnUserAgent && column != kColumnReferrer) {
            total += cells[static_cast<size_t>(column)].size();
        }
    }
    auto* row = new (AllocateBlock(sizeof(PackedRow), total)) PackedRow();
    row->number_ = connectionNumber;
    row->agent_ = std::move(agent);
    row->referrer_ = std::move(referrer);
    row->finished_ = finished;
    char* text = const_cast<char*>(row->Chars());
    uint32_t end = 0;
    for (int column = 0; column < kColumnCount; ++column) {
        if (column == kColumnUserAgent || column == kColumnReferrer) {
            continue;
        }
        std::string_view cell = cells[static_cast<size_t>(column)];
        if (!cell.empty()) {
            std::memcpy(text + end, cell.data(), cell.size());
        }
        // ends_ holds running offsets: cells "ab", "" and "cde" give 2, 2 and 5, so an empty cell
        // begins and ends at the same offset.
        end += static_cast<uint32_t>(cell.size());
        row->ends_[static_cast<size_t>(InlineSlot(column))] = end;
    }
    return RowRef(row);
}

std::string_view PackedRow::Cell(int column) const {
    if (column == kColumnUserAgent) {
        return agent_ ? agent_->View() : std::string_view();
    }
    if (column == kColumnReferrer) {
        return referrer_ ? referrer_->View() : std::string_view();
    }
    if (column < 0 || column >= kColumnCount) {
        return {};
    }
    size_t slot = static_cast<size_t>(InlineSlot(column));
    uint32_t begin = slot == 0 ? 0 : ends_[slot - 1];
    return {Chars() + begin, ends_[slot] - begin};
}

void PackedRow::Free(const PackedRow* row) {
    // The destructor drops agent_ and referrer_, which may free those shared texts, before the
    // memory goes back to std::free.
    row->~PackedRow();
    std::free(const_cast<PackedRow*>(row));
}

}  // namespace lf
