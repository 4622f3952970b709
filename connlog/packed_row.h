#pragma once
// One version of a connection log row: its ten cells packed into a single immutable block that
// the list and the view share. A change makes a new version, so a reader never needs a lock.
// The user agent and the referrer repeat from row to row; rows with the same text point to one
// shared copy of it.

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>

#include "connlog/row_columns.h"

namespace lf {

class PackedRow;
class SharedText;

// A counted reference to an immutable block (PackedRow or SharedText). Copies may cross
// threads; the block is freed with its last reference.
template <typename Block>
class BlockRef {
public:
    BlockRef() = default;
    explicit BlockRef(const Block* adopted) : block_(adopted) {}
    BlockRef(const BlockRef& other) : block_(other.block_) { Retain(); }
    BlockRef(BlockRef&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    BlockRef& operator=(BlockRef other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    ~BlockRef() {
        if (block_ != nullptr && block_->refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            Block::Free(block_);
        }
    }

    const Block* get() const { return block_; }
    const Block& operator*() const { return *block_; }
    const Block* operator->() const { return block_; }
    explicit operator bool() const { return block_ != nullptr; }

private:
    void Retain() const {
        if (block_ != nullptr) {
            block_->refs_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    const Block* block_ = nullptr;
};

using RowRef = BlockRef<PackedRow>;
using TextRef = BlockRef<SharedText>;

class SharedText {
public:
    static TextRef Make(std::string_view text);
    std::string_view View() const { return {Chars(), size_}; }

private:
    friend class BlockRef<SharedText>;
    SharedText(uint32_t size) : size_(size) {}
    const char* Chars() const { return reinterpret_cast<const char*>(this + 1); }
    static void Free(const SharedText* text);

    mutable std::atomic<uint32_t> refs_{1};
    uint32_t size_;
};

// The last few user agents and referrers seen, so that the next row with the same text shares
// it. Not thread-safe: the list uses it under its own lock.
class TextInterner {
public:
    TextRef Intern(std::string_view text);

private:
    static constexpr size_t kRecent = 8;
    std::array<TextRef, kRecent> recent_;
    size_t next_ = 0;
};

class PackedRow {
public:
    using Cells = std::array<std::string_view, kColumnCount>;

    // A fresh row; the user agent and referrer go through the interner.
    static RowRef Make(uint32_t connectionNumber, const Cells& cells, TextInterner& interner);
    // A copy of this row with some cells replaced.
    RowRef With(std::initializer_list<std::pair<int, std::string_view>> changes,
                TextInterner& interner) const;
    // Likewise, for the connection's finish: the copy is finished.
    RowRef Finishing(std::initializer_list<std::pair<int, std::string_view>> changes,
                     TextInterner& interner) const;

    uint32_t Number() const { return number_; }
    std::string_view Cell(int column) const;
    // Whether the connection has finished: made by Finishing, or copied from such a row.
    bool Finished() const { return finished_; }

private:
    friend class BlockRef<PackedRow>;
    static constexpr int kInlineCount = kColumnCount - 2;
    static int InlineSlot(int column);
    PackedRow() = default;
    const char* Chars() const { return reinterpret_cast<const char*>(this + 1); }
    static void Free(const PackedRow* row);
    static RowRef Pack(uint32_t connectionNumber, const Cells& cells, TextRef agent,
                       TextRef referrer, bool finished);
    RowRef Changed(std::initializer_list<std::pair<int, std::string_view>> changes,
                   TextInterner& interner, bool finished) const;

    mutable std::atomic<uint32_t> refs_{1};
    uint32_t number_ = 0;
    TextRef agent_, referrer_;
    std::array<uint32_t, kInlineCount> ends_{};  // where each inline cell's text ends
    bool finished_ = false;
};

}  // namespace lf
