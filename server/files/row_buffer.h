#pragma once
// The growable text that holds a listing's rows after the first, in memory a caller supplies
// (tests pass memory that fails). Used by one thread.

#include <cstddef>
#include <functional>
#include <string_view>

namespace lf {

// Where the row buffer's memory comes from: realloc's contract (nullptr on failure, the old
// block then untouched). Tests pass one that fails.
using RowMemory = std::function<void*(void* block, size_t bytes)>;

class RowBuffer {
public:
    static constexpr size_t kStep = 1'048'576;   // initial size and growth
    static constexpr size_t kReserve = 131'072;  // room kept free after every row

    explicit RowBuffer(RowMemory memory);
    ~RowBuffer();
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;

    // Takes the first block; false when it cannot be had.
    bool Obtain();
    // Adds one row, then grows by one step when less than the reserve is left; false (with the
    // buffer released) when it cannot grow.
    bool Append(std::string_view row);
    void Release();
    // Forgets the rows, keeping the memory for the next ones.
    void Empty() { length_ = 0; }

    std::string_view Text() const { return {block_, length_}; }
    size_t Capacity() const { return capacity_; }

private:
    bool Grow();

    RowMemory memory_;
    char* block_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
};

}  // namespace lf
