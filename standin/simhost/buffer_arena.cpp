#include "standin/simhost/buffer_arena.h"

#include <algorithm>

namespace simhost {

namespace {

// Every buffer starts as aligned as an allocation of its own would.
constexpr std::size_t kAlignment = alignof(std::max_align_t);
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBufferPerChunk = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBufferPerChunk = true;
#else
constexpr bool kBufferPerChunk = false;
#endif
#else
constexpr bool kBufferPerChunk = false;
#endif

}  // namespace

void *BufferArena::take(std::size_t bytes) {
  if (bytes > static_cast<std::size_t>(-1) - kAlignment) throw std::bad_alloc();
  const std::size_t rounded =
      (std::max<std::size_t>(bytes, 1) + kAlignment - 1) / kAlignment *
      kAlignment;
  // Under the address sanitizer each buffer is an allocation of its own, so
  // that it still sees a read or write past one; a large buffer has a chunk
  // of its own too, leaving the current chunk's room to the small ones.
  if (kBufferPerChunk || rounded > kChunkBytes / 4) {
    chunks_.emplace_back(new unsigned char[rounded]);
    return chunks_.back().get();
  }
  if (rounded > left_) {
    chunks_.emplace_back(new unsigned char[kChunkBytes]);
    next_ = chunks_.back().get();
    left_ = kChunkBytes;
  }
  void *at = next_;
  next_ += rounded;
  left_ -= rounded;
  return at;
}

}  // namespace simhost
