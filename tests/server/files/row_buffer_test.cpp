#include "server/files/row_buffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lf {
namespace {

RowMemory CountedMemory(int& calls, int failOnCall) {
    return [&calls, failOnCall](void* block, size_t bytes) -> void* {
        if (++calls == failOnCall) {
            return nullptr;
        }
        return std::realloc(block, bytes);
    };
}

TEST(RowBufferTest, GrowsByOneStepWhenTheReserveIsReached) {
    int calls = 0;
    RowBuffer rows(CountedMemory(calls, 0));
    ASSERT_TRUE(rows.Obtain());
    EXPECT_EQ(rows.Capacity(), RowBuffer::kStep);
    const std::string row(1000, 'r');
    std::string expected;
    while (expected.size() + row.size() <= RowBuffer::kStep - RowBuffer::kReserve) {
        ASSERT_TRUE(rows.Append(row));
        expected += row;
    }
    EXPECT_EQ(rows.Capacity(), RowBuffer::kStep);
    ASSERT_TRUE(rows.Append(row));
    expected += row;
    EXPECT_EQ(rows.Capacity(), 2 * RowBuffer::kStep);
    EXPECT_EQ(rows.Text(), expected);
}

TEST(RowBufferTest, TakesRowsLongerThanTheReserve) {
    int calls = 0;
    RowBuffer rows(CountedMemory(calls, 0));
    ASSERT_TRUE(rows.Obtain());
    const std::string huge(RowBuffer::kStep + 5, 'h');
    ASSERT_TRUE(rows.Append("x"));
    ASSERT_TRUE(rows.Append(huge));
    EXPECT_EQ(rows.Text(), "x" + huge);
    EXPECT_GE(rows.Capacity() - rows.Text().size(), RowBuffer::kReserve);
}

TEST(RowBufferTest, FailsWhenMemoryRunsOut) {
    int calls = 0;
    RowBuffer first(CountedMemory(calls, 1));
    EXPECT_FALSE(first.Obtain());

    calls = 0;
    RowBuffer rows(CountedMemory(calls, 2));
    ASSERT_TRUE(rows.Obtain());
    EXPECT_FALSE(rows.Append(std::string(RowBuffer::kStep, 'x')));
    EXPECT_TRUE(rows.Text().empty());
    EXPECT_EQ(rows.Capacity(), 0u);
}

}  // namespace
}  // namespace lf
