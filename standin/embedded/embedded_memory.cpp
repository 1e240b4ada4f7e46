// Host memory, the call scope and the allocation counter.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/embedded/embedded_pool.h"
#include "standin/embedded/embedded_state.h"

namespace embedded {
namespace detail {

namespace {
// Constant-initialised, so usable from any static constructor; a use after
// the teardown below makes a fresh state.
State *instance = nullptr;
}  // namespace

State &GlobalState() {
  if (instance == nullptr) instance = new State;
  return *instance;
}

bool TakeAllocation() {
  State &s = GlobalState();
  ++s.allocations;
  if (s.failAt != 0 && s.allocations == s.failAt) {
    s.failAt = 0;  // one-shot
    return false;
  }
  return true;
}

[[noreturn]] void EndCallWith(const std::string &text) {
  throw CallEnded{text};
}

namespace {

// Frees every block held by holder, newest first.
void releaseBlocks(Holder holder) {
  Ledger &blocks = GlobalState().blocks;
  while (void *block = blocks.newest(holder)) {
    std::size_t bytes = 0;
    blocks.bytesOf(block, &bytes);
    blocks.erase(block);
    FreeBlock(block, bytes);
  }
}

// Releases every array held by holder with everything below it; a tree's
// elements are Parent-held, so they leave no other list.
void ReleaseArrays(Holder holder) {
  Ledger &arrays = GlobalState().arrays;
  while (void *array = arrays.newest(holder))
    ReleaseTree(static_cast<mxArray *>(array));
}

// Frees what is still alive when the library unloads, so that leak checkers
// see only real leaks; says so on stderr, since anything left here was never
// released by its owner.
struct Teardown {
  ~Teardown() {
    const State &s = GlobalState();
    const std::size_t callBlocks = s.blocks.count(Holder::Call);
    const std::size_t persistentBlocks = s.blocks.count(Holder::Persistent);
    const std::size_t callArrays = s.arrays.count(Holder::Call);
    const std::size_t persistentArrays = s.arrays.count(Holder::Persistent);
    if (callBlocks + persistentBlocks + callArrays + persistentArrays != 0) {
      std::fprintf(stderr,
                   "embedded MATLAB services: released at exit %zu call "
                   "blocks, %zu call arrays, %zu persistent blocks, %zu "
                   "persistent arrays\n",
                   callBlocks, callArrays, persistentBlocks, persistentArrays);
    }
    ReleaseArrays(Holder::Call);
    ReleaseArrays(Holder::Persistent);
    releaseBlocks(Holder::Call);
    releaseBlocks(Holder::Persistent);
    ReleasePool();
    delete instance;
    instance = nullptr;
  }
} teardown;

void *TrackBlock(void *block, std::size_t bytes) {
  if (block == nullptr) return nullptr;
  try {
    GlobalState().blocks.insert(block, Holder::Call, bytes);
  } catch (...) {
    FreeBlock(block, bytes);
    return nullptr;
  }
  return block;
}

}  // namespace
}  // namespace detail

using detail::GlobalState;
using detail::Holder;

namespace {

// Whether the current call holds no array and no block: nothing to reclaim.
bool CallScopeEmpty(const detail::State &s) {
  return s.arrays.count(Holder::Call) == 0 && s.blocks.count(Holder::Call) == 0;
}

}  // namespace

std::string RunCall(const std::function<void()> &call, bool keepCallMemory) {
  // A nested call (a host calling in again from inside a call) shares the
  // outer call's scope: only the outermost call reclaims.
  struct Depth {
    bool keep;
    Depth(bool k) : keep(k) { ++GlobalState().callDepth; }
    ~Depth() {
      if (--GlobalState().callDepth == 0 && !keep) EndCall();
    }
  } depth(keepCallMemory);
  try {
    call();
  } catch (const CallEnded &ended) {
    return ended.message;
  }
  return std::string();
}

bool RunCallWith(void (*call)(void *), void *context, const void *owner,
                 std::string *ended, bool *scopeEmpty) {
  detail::State &s = GlobalState();
  // Restored however the call ends, as RunCall's depth is.
  struct Scope {
    detail::State &s;
    const void *previous;
    Scope(detail::State &state, const void *owner)
        : s(state), previous(state.owner) {
      ++s.callDepth;
      s.owner = owner;
    }
    ~Scope() {
      s.owner = previous;
      --s.callDepth;
    }
  } scope(s, owner);
  try {
    call(context);
  } catch (CallEnded &end) {
    *ended = std::move(end.message);
    return false;
  }
  if (scopeEmpty != nullptr) *scopeEmpty = CallScopeEmpty(s);
  return true;
}

// Walks only the call's own lists: the time is that of its items, whatever
// else is alive.
void EndCall() {
  if (CallScopeEmpty(GlobalState())) return;
  detail::ReleaseArrays(Holder::Call);
  detail::releaseBlocks(Holder::Call);
}

std::size_t LivePersistentBlocks() {
  return GlobalState().blocks.count(Holder::Persistent);
}
std::size_t LivePersistentBytes() {
  return GlobalState().blocks.bytes(Holder::Persistent);
}
bool LiveBlockBytes(const void *block, std::size_t *bytes) {
  return block != nullptr && GlobalState().blocks.bytesOf(block, bytes);
}
bool IsLiveBlock(const void *block, std::size_t bytes) {
  std::size_t live = 0;
  return block != nullptr && GlobalState().blocks.bytesOf(block, &live) &&
         live >= bytes;
}
std::size_t LivePersistentArrays() {
  return GlobalState().arrays.count(Holder::Persistent);
}
std::size_t LiveCallBlocks() {
  return GlobalState().blocks.count(Holder::Call);
}
std::size_t LiveCallArrays() {
  return GlobalState().arrays.count(Holder::Call);
}

void SetPersistentOwner(const void *owner) { GlobalState().owner = owner; }
const void *PersistentOwner() { return GlobalState().owner; }

std::unordered_map<const void *, PersistentUse> LivePersistentByOwner() {
  std::unordered_map<const void *, PersistentUse> uses;
  GlobalState().blocks.forEach(Holder::Persistent,
                               [&](const detail::Ledger::Item &item) {
                                 if (item.owner == nullptr) return;
                                 PersistentUse &use = uses[item.owner];
                                 ++use.blocks;
                                 use.bytes += item.bytes;
                               });
  GlobalState().arrays.forEach(Holder::Persistent,
                               [&](const detail::Ledger::Item &item) {
                                 if (item.owner != nullptr)
                                   ++uses[item.owner].arrays;
                               });
  return uses;
}

std::size_t AllocationCount() { return GlobalState().allocations; }
void ResetAllocationCount() { GlobalState().allocations = 0; }
void FailAllocation(std::size_t number) { GlobalState().failAt = number; }

}  // namespace embedded

using embedded::detail::GlobalState;

void *mxMalloc(size_t bytes) {
  if (!embedded::detail::TakeAllocation()) return nullptr;
  // A zero-byte request still gets a block of its own, so that it can be
  // told apart from failure and freed like any other.
  return embedded::detail::TrackBlock(
      embedded::detail::AllocateBlock(bytes, false), bytes);
}

void *mxCalloc(size_t count, size_t size) {
  if (!embedded::detail::TakeAllocation()) return nullptr;
  if (size != 0 && count > static_cast<size_t>(-1) / size) return nullptr;
  const size_t bytes = count * size;
  return embedded::detail::TrackBlock(
      embedded::detail::AllocateBlock(bytes, true), bytes);
}

void mxFree(void *block) {
  if (block == nullptr) return;
  embedded::detail::Ledger &blocks = GlobalState().blocks;
  if (!blocks.contains(block)) {
    embedded::detail::WriteConsole("mxFree: unknown block\n");
    return;
  }
  std::size_t bytes = 0;
  blocks.bytesOf(block, &bytes);
  blocks.erase(block);
  embedded::detail::FreeBlock(block, bytes);
}

void mexMakeMemoryPersistent(void *block) {
  if (block == nullptr) return;
  embedded::detail::Ledger &blocks = GlobalState().blocks;
  if (!blocks.contains(block)) {
    embedded::detail::WriteConsole("mexMakeMemoryPersistent: unknown block\n");
    return;
  }
  blocks.move(block, embedded::detail::Holder::Persistent);
  blocks.setOwner(block, GlobalState().owner);
}
