// The arena a compiled model's buffers come from: each buffer aligned as an
// allocation of its own, filled as asked, apart from every other, whether
// small ones share a chunk or a large one has its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

#include "standin/simhost/buffer_arena.h"

namespace {

using simhost::ArenaBuffer;
using simhost::BufferArena;

TEST(SimHostBufferArena, BuffersAlignedFilledAndApart) {
  BufferArena arena;
  // Odd sizes between small and past a quarter chunk, and an empty one.
  const std::size_t counts[] = {1, 3, 0, 17, 64, 1000, 70000, 5, 300000, 2};
  std::vector<ArenaBuffer<unsigned char>> buffers(std::size(counts));
  for (std::size_t i = 0; i < std::size(counts); ++i)
    buffers[i].assign(arena, counts[i], static_cast<unsigned char>(i + 1));
  for (std::size_t i = 0; i < buffers.size(); ++i) {
    const ArenaBuffer<unsigned char> &b = buffers[i];
    ASSERT_EQ(b.size(), counts[i]);
    if (counts[i] == 0) {
      EXPECT_TRUE(b.empty());
      EXPECT_EQ(b.data(), nullptr);
      continue;
    }
    EXPECT_EQ(
        reinterpret_cast<std::uintptr_t>(b.data()) % alignof(std::max_align_t),
        0u)
        << "buffer " << i;
    for (unsigned char byte : b)
      ASSERT_EQ(byte, static_cast<unsigned char>(i + 1)) << "buffer " << i;
    for (std::size_t j = 0; j < i; ++j) {
      const ArenaBuffer<unsigned char> &other = buffers[j];
      if (other.empty()) continue;
      EXPECT_TRUE(b.data() + b.size() <= other.data() ||
                  other.data() + other.size() <= b.data())
          << "buffers " << j << " and " << i << " overlap";
    }
  }
}

TEST(SimHostBufferArena, RangeAndCountTooLargeForTheAddressSpace) {
  BufferArena arena;
  const double values[] = {0.5, -1, 1e300};
  ArenaBuffer<double> copy;
  copy.assign(arena, values, values + 3);
  ASSERT_EQ(copy.size(), 3u);
  EXPECT_EQ(copy[0], 0.5);
  EXPECT_EQ(copy[2], 1e300);
  ArenaBuffer<double> huge;
  EXPECT_THROW(huge.assign(arena, static_cast<std::size_t>(-1) / 4, 0.0),
               std::bad_alloc);
  EXPECT_TRUE(huge.empty());
}

}  // namespace
