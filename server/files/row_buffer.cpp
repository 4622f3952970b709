/*
 * Holds rows in one block that grows by kStep through the supplied memory function, and Obtain
 * must run before the first Append. Any failed growth releases the block, so Text is empty
 * afterwards.
 */
#include "server/files/row_buffer.h"

#include <cstring>

namespace lf {

RowBuffer::RowBuffer(RowMemory memory) : memory_(std::move(memory)) {}

RowBuffer::~RowBuffer() {
    Release();
}

bool RowBuffer::Obtain() {
    return Grow();
}

bool RowBuffer::Append(std::string_view row) {
    // Encoded links can make a row longer than the reserve; grow until it fits.
    while (length_ + row.size() > capacity_) {
        if (!Grow()) {
            return false;
        }
    }
    std::memcpy(block_ + length_, row.data(), row.size());
    length_ += row.size();
    // Example: with 1,048,576 bytes of capacity, a row ending at 950,000 leaves less than 131,072
    // bytes free, so the block grows.
    if (length_ > capacity_ - kReserve) {
        return Grow();
    }
    return true;
}

void RowBuffer::Release() {
    std::free(block_);
    block_ = nullptr;
    capacity_ = 0;
    length_ = 0;
}

bool RowBuffer::Grow() {
    void* larger = memory_(block_, capacity_ + kStep);
    if (larger == nullptr) {
        Release();
        return false;
    }
    block_ = static_cast<char*>(larger);
    capacity_ += kStep;
    return true;
}

}  // namespace lf
