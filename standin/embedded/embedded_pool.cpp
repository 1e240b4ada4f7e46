#include "standin/embedded/embedded_pool.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define ORVANE_POOL_HAS_VALGRIND 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_POOL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_POOL_SANITIZED 1
#endif
#endif

namespace embedded {
namespace detail {

namespace {

constexpr std::size_t kGrain = 16;  // as aligned as the system's blocks
constexpr std::size_t kLargestPooled = 1024;

// The room a block takes: its bytes and a word, in steps of kGrain, as a
// system allocator spaces consecutive blocks of one size (its header word
// between them), so that the blocks sit at the distances a plain allocator
// gives them.
constexpr std::size_t roomOf(std::size_t bytes) {
  const std::size_t room =
      (bytes + sizeof(void *) + kGrain - 1) / kGrain * kGrain;
  return room < 2 * kGrain ? 2 * kGrain : room;
}
constexpr std::size_t kClasses = roomOf(kLargestPooled) / kGrain + 1;
constexpr std::size_t kPageBytes = std::size_t{256} << 10;
// A block whose room is a whole number of cache lines starts a line, so that
// a record's leading fields share its first line as they would at a line
// boundary, whatever was cut before it; consecutive blocks of one such size
// keep their spacing.
constexpr std::size_t kLineBytes = 64;

// Plain data, constant-initialised: usable from any static constructor or
// destructor. Each page starts with a link to the page before it.
struct Pool {
  void *freeLists[kClasses];  // each free block holds the next
  unsigned char *cursor;
  unsigned char *end;
  void *newestPage;
  int watched;  // 0: not yet asked, 1: no, 2: yes
};
Pool thePool = {};

// Under a memory checker every block is the system's, so that reads and
// writes past a block are caught.
bool watched(Pool &p) {
  if (p.watched == 0) {
#if defined(ORVANE_POOL_SANITIZED)
    p.watched = 2;
#elif defined(ORVANE_POOL_HAS_VALGRIND)
    p.watched = RUNNING_ON_VALGRIND ? 2 : 1;
#else
    p.watched = 1;
#endif
  }
  return p.watched == 2;
}

std::size_t paddingBefore(const unsigned char *at, std::size_t size) {
  if (size % kLineBytes != 0) return 0;
  const auto offset = reinterpret_cast<std::uintptr_t>(at) % kLineBytes;
  return offset != 0 ? kLineBytes - offset : 0;
}

void *cut(Pool &p, std::size_t size) {
  if (static_cast<std::size_t>(p.end - p.cursor) <
      paddingBefore(p.cursor, size) + size) {
    auto *page = static_cast<unsigned char *>(std::malloc(kPageBytes));
    if (page == nullptr) return nullptr;
    std::memcpy(page, &p.newestPage, sizeof(void *));
    p.newestPage = page;
    p.cursor = page + kGrain;
    p.end = page + kPageBytes;
  }
  p.cursor += paddingBefore(p.cursor, size);
  void *block = p.cursor;
  p.cursor += size;
  return block;
}

}  // namespace

void *allocateBlock(std::size_t bytes, bool zeroed) {
  Pool &p = thePool;
  if (bytes > kLargestPooled || watched(p))
    return zeroed ? std::calloc(bytes != 0 ? bytes : 1, 1)
                  : std::malloc(bytes != 0 ? bytes : 1);
  const std::size_t size = roomOf(bytes);
  const std::size_t c = size / kGrain;
  void *block = p.freeLists[c];
  if (block != nullptr) {
    std::memcpy(&p.freeLists[c], block, sizeof(void *));
  } else {
    block = cut(p, size);
    if (block == nullptr) return nullptr;
  }
  if (zeroed) std::memset(block, 0, size);
  return block;
}

void freeBlock(void *block, std::size_t bytes) {
  Pool &p = thePool;
  if (bytes > kLargestPooled || watched(p)) {
    std::free(block);
    return;
  }
  const std::size_t c = roomOf(bytes) / kGrain;
  std::memcpy(block, &p.freeLists[c], sizeof(void *));
  p.freeLists[c] = block;
}

void releasePool() {
  Pool &p = thePool;
  while (void *page = p.newestPage) {
    std::memcpy(&p.newestPage, page, sizeof(void *));
    std::free(page);
  }
  for (void *&list : p.freeLists) list = nullptr;
  p.cursor = p.end = nullptr;
}

}  // namespace detail
}  // namespace embedded
