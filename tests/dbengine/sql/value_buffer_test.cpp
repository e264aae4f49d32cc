/*
 * Pins down how TValueBuffer stores its bytes: inline at first, on the heap once a value outgrows
 * that, with old bytes kept and new ones zeroed. The tests watch size, capacity and the data
 * pointer through growing, shrinking and release.
 */
#include "dbengine/sql/value_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace dbe {
namespace {

bool AllZero(const TValueBuffer& buffer, std::size_t from) {
  return std::all_of(buffer.begin() + from, buffer.end(), [](std::uint8_t b) { return b == 0; });
}

TEST(ValueBufferTest, SmallValuesStayInlineAndLargeOnesMoveKeepingTheirBytes) {
  TValueBuffer buffer;
  EXPECT_TRUE(buffer.empty());
  EXPECT_NE(buffer.data(), nullptr);
  buffer.Resize(TValueBuffer::kInlineBytes);
  EXPECT_EQ(buffer.Capacity(), TValueBuffer::kInlineBytes);
  EXPECT_TRUE(AllZero(buffer, 0));
  // Starts at 1, so a byte lost in the move cannot pass for zero fill.
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i + 1);

  buffer.Resize(100);
  EXPECT_EQ(buffer.size(), 100u);
  EXPECT_EQ(buffer.Capacity(), 100u);  // the first move to the heap takes the exact size
  for (std::size_t i = 0; i < TValueBuffer::kInlineBytes; ++i) ASSERT_EQ(buffer[i], i + 1);
  EXPECT_TRUE(AllZero(buffer, TValueBuffer::kInlineBytes));
}

TEST(ValueBufferTest, ShrinkingKeepsTheStorageAndRegrowingZeroFills) {
  TValueBuffer buffer;
  buffer.Resize(300);
  // Nonzero everywhere, so the zeros found after regrowing must have been written by Resize.
  std::fill(buffer.begin(), buffer.end(), std::uint8_t{0xAB});
  const std::uint8_t* storage = buffer.data();
  buffer.Resize(10);
  EXPECT_EQ(buffer.size(), 10u);
  EXPECT_EQ(buffer.Capacity(), 300u);
  buffer.Resize(300);
  EXPECT_EQ(buffer.data(), storage);
  EXPECT_EQ(buffer[9], 0xAB);
  EXPECT_TRUE(AllZero(buffer, 10));

  // Ten bytes more than 300 double the capacity to 600 instead of taking 310.
  buffer.Resize(310);  // creeping growth at least doubles
  EXPECT_EQ(buffer.Capacity(), 600u);
  EXPECT_EQ(buffer[9], 0xAB);
}

TEST(ValueBufferTest, ReleaseFreesTheHeapAndStartsZeroed) {
  TValueBuffer buffer;
  // Large enough to leave the inline storage, so Release has heap memory to give back.
  buffer.Resize(5000);
  buffer[0] = 1;
  buffer.Release();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.Capacity(), TValueBuffer::kInlineBytes);
  buffer.Resize(8);
  EXPECT_TRUE(AllZero(buffer, 0));
}

}  // namespace
}  // namespace dbe
