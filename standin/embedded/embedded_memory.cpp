// Host memory, the call scope and the allocation counter.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "standin/embedded/embedded_state.h"

namespace embedded {
namespace detail {

namespace {
// Constant-initialised, so usable from any static constructor; a use after
// the teardown below makes a fresh state.
State *instance = nullptr;
}  // namespace

State &state() {
  if (instance == nullptr) instance = new State;
  return *instance;
}

bool takeAllocation() {
  State &s = state();
  ++s.allocations;
  if (s.failAt != 0 && s.allocations == s.failAt) {
    s.failAt = 0;  // one-shot
    return false;
  }
  return true;
}

[[noreturn]] void endCallWith(const std::string &text) {
  throw CallEnded{text};
}

namespace {

std::size_t countBlocks(bool persistent) {
  std::size_t n = 0;
  for (const auto &entry : state().blocks)
    n += entry.second.persistent == persistent;
  return n;
}

std::size_t countArrays(Holder holder) {
  std::size_t n = 0;
  for (const auto &entry : state().arrays) n += entry.second == holder;
  return n;
}

void releaseBlocks(bool persistentToo) {
  State &s = state();
  for (auto it = s.blocks.begin(); it != s.blocks.end();) {
    if (!it->second.persistent || persistentToo) {
      std::free(it->first);
      it = s.blocks.erase(it);
    } else {
      ++it;
    }
  }
}

void releaseArrays(bool persistentToo) {
  // Collect first: releasing a tree erases its elements from the map too.
  std::vector<mxArray *> tops;
  for (const auto &entry : state().arrays) {
    if (entry.second == Holder::Call ||
        (persistentToo && entry.second == Holder::Persistent))
      tops.push_back(entry.first);
  }
  for (mxArray *array : tops) releaseTree(array);
}

// Frees what is still alive when the library unloads, so that leak checkers
// see only real leaks; says so on stderr, since anything left here was never
// released by its owner.
struct Teardown {
  ~Teardown() {
    const std::size_t callBlocks = countBlocks(false);
    const std::size_t persistentBlocks = countBlocks(true);
    const std::size_t callArrays = countArrays(Holder::Call);
    const std::size_t persistentArrays = countArrays(Holder::Persistent);
    if (callBlocks + persistentBlocks + callArrays + persistentArrays != 0) {
      std::fprintf(stderr,
                   "embedded MATLAB services: released at exit %zu call "
                   "blocks, %zu call arrays, %zu persistent blocks, %zu "
                   "persistent arrays\n",
                   callBlocks, callArrays, persistentBlocks, persistentArrays);
    }
    releaseArrays(true);
    releaseBlocks(true);
    delete instance;
    instance = nullptr;
  }
} teardown;

void *trackBlock(void *block, std::size_t bytes) {
  if (block == nullptr) return nullptr;
  try {
    state().blocks.emplace(block, State::Block{false, bytes});
  } catch (...) {
    std::free(block);
    return nullptr;
  }
  return block;
}

}  // namespace
}  // namespace detail

using detail::Holder;
using detail::state;

std::string runCall(const std::function<void()> &call, bool keepCallMemory) {
  // A nested call (a host calling in again from inside a call) shares the
  // outer call's scope: only the outermost call reclaims.
  struct Depth {
    bool keep;
    Depth(bool k) : keep(k) { ++state().callDepth; }
    ~Depth() {
      if (--state().callDepth == 0 && !keep) endCall();
    }
  } depth(keepCallMemory);
  try {
    call();
  } catch (const CallEnded &ended) {
    return ended.message;
  }
  return std::string();
}

void endCall() {
  detail::releaseArrays(false);
  detail::releaseBlocks(false);
}

std::size_t livePersistentBlocks() { return detail::countBlocks(true); }
std::size_t livePersistentBytes() {
  std::size_t bytes = 0;
  for (const auto &entry : state().blocks)
    if (entry.second.persistent) bytes += entry.second.bytes;
  return bytes;
}
bool isLiveBlock(const void *block, std::size_t bytes) {
  const auto &blocks = state().blocks;
  auto it = blocks.find(const_cast<void *>(block));
  return it != blocks.end() && it->second.bytes >= bytes;
}
std::size_t livePersistentArrays() {
  return detail::countArrays(Holder::Persistent);
}
std::size_t liveCallBlocks() { return detail::countBlocks(false); }
std::size_t liveCallArrays() { return detail::countArrays(Holder::Call); }

std::size_t allocationCount() { return state().allocations; }
void resetAllocationCount() { state().allocations = 0; }
void failAllocation(std::size_t number) { state().failAt = number; }

}  // namespace embedded

using embedded::detail::state;

void *mxMalloc(size_t bytes) {
  if (!embedded::detail::takeAllocation()) return nullptr;
  // A zero-byte request still gets a block of its own, so that it can be
  // told apart from failure and freed like any other.
  return embedded::detail::trackBlock(std::malloc(bytes != 0 ? bytes : 1),
                                      bytes);
}

void *mxCalloc(size_t count, size_t size) {
  if (!embedded::detail::takeAllocation()) return nullptr;
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  const size_t bytes = count * size;
  return embedded::detail::trackBlock(std::calloc(bytes != 0 ? bytes : 1, 1),
                                      bytes);
}

void mxFree(void *block) {
  if (block == nullptr) return;
  auto &blocks = state().blocks;
  auto it = blocks.find(block);
  if (it == blocks.end()) {
    embedded::detail::writeConsole("mxFree: unknown block\n");
    return;
  }
  blocks.erase(it);
  std::free(block);
}

void mexMakeMemoryPersistent(void *block) {
  if (block == nullptr) return;
  auto &blocks = state().blocks;
  auto it = blocks.find(block);
  if (it == blocks.end()) {
    embedded::detail::writeConsole("mexMakeMemoryPersistent: unknown block\n");
    return;
  }
  it->second.persistent = true;
}
