// Control of the embedded MATLAB services, for the stand-in host and tests.
//
// The embedded layer keeps one call scope: every block and array obtained
// since the last EndCall() that was not made persistent is reclaimed by the
// next EndCall(), as MATLAB reclaims a MEX call's memory when it returns.
//
// Behaviours where the real hosts leave a choice:
// - An array stored in a cell or struct belongs to it and goes with it; the
//   element it replaces returns to the call scope (so it is still
//   reclaimed). mxDestroyArray of such an element is refused.
// - Misuse (mxFree or mxDestroyArray of a pointer the layer does not own, a
//   cell element put in a second container, ...) writes one console line
//   naming the function, e.g. "mxFree: unknown block\n", and changes nothing.
// - mxGetData, mxGetPr and mxGetChars answer null for an empty array and for
//   classes without element data (cell, struct, function handle).
// - Every array is dense: mxIsSparse answers false.
// - mxMalloc(0) answers a block of its own; mxCreateString("") is 0-by-0.
// - Negative sizes, unknown classes and bad field names end the call, like a
//   failed allocation.
// - Whatever is still alive when the library unloads is released, with one
//   line on stderr giving the counts.
#ifndef ORVANE_STANDIN_EMBEDDED_HOST_H
#define ORVANE_STANDIN_EMBEDDED_HOST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "host/mx_services.h"

namespace embedded {

// Thrown by mexErrMsgTxt to end the current call; never derives from
// std::exception, so no handler for ordinary errors can swallow it.
struct CallEnded {
  std::string message;
};

// Runs one host call: the call ends normally or through mexErrMsgTxt, whose
// text is returned (empty when the call ended normally). The call's memory
// is reclaimed afterwards unless keepCallMemory is set, also when another
// exception passes through. A runCall inside a call shares its scope: only
// the outermost one reclaims.
ORVANE_MX_API std::string RunCall(const std::function<void()> &call,
                                  bool keepCallMemory = false);

// The same for a host that makes a call per block and step: runs
// call(context) with owner as the persistent owner (see SetPersistentOwner)
// for its length, and keeps the call's memory for the host's EndCall().
// Nothing is allocated unless the call ends through mexErrMsgTxt: then the
// answer is false with its text in *ended. With scopeEmpty, whether the
// call scope holds nothing once the call has run: EndCall() then has
// nothing to reclaim.
ORVANE_MX_API bool RunCallWith(void (*call)(void *context), void *context,
                               const void *owner, std::string *ended,
                               bool *scopeEmpty = nullptr);

// Reclaims every block and array of the current call that is not
// persistent; a call that made none costs two counts' reads.
ORVANE_MX_API void EndCall();

// Live items by holder; arrays inside a cell or struct are not counted.
ORVANE_MX_API std::size_t LivePersistentBlocks();
ORVANE_MX_API std::size_t LivePersistentArrays();
ORVANE_MX_API std::size_t LiveCallBlocks();
ORVANE_MX_API std::size_t LiveCallArrays();
// The bytes asked for by the live persistent blocks (mxMalloc(0) counts 0).
ORVANE_MX_API std::size_t LivePersistentBytes();

// Whether block is the start of a live block from mxMalloc or mxCalloc, of
// the call or persistent, of at least bytes bytes: a host may then read that
// much of it. Never reads the memory itself.
ORVANE_MX_API bool IsLiveBlock(const void *block, std::size_t bytes);
// The bytes of the live block that starts at block; false for any other
// address.
ORVANE_MX_API bool LiveBlockBytes(const void *block, std::size_t *bytes);
// Whether array is a live array of the layer (an element of a cell or struct
// included), so that the array queries may be used on it.
ORVANE_MX_API bool IsLiveArray(const mxArray *array);

// The bytes the layer holds for an array and every array inside it: each
// one's record, sizes, element bytes, slots and field names, with the
// allocator's words of each piece, and its entry among the live arrays. A
// host budgets the arrays it keeps by it.
ORVANE_MX_API std::uint64_t ArrayBytes(const mxArray *array);
// What ArrayBytes answers for a real two-dimensional array of the class
// with that many elements, once made; a cell's elements not included. A
// host can so budget arrays before it makes them.
ORVANE_MX_API std::uint64_t ArrayBytesFor(mxClassID classId,
                                          std::size_t elements);

// The block records a host keeps, so that a module's entry can tell an
// address in a sizes call's state argument from a record of this host
// (mexIsHostRecord). A host adds each record it makes and removes it
// before it goes.
ORVANE_MX_API void AddHostRecord(const void *record);
ORVANE_MX_API void RemoveHostRecord(const void *record);

// A host tells the layer of each load of a module and, before it unloads
// it, of each unload, with the address of any of its code (its
// mexFunction). At the unload that matches the module's first load, the
// exit function the module registered with mexAtExit runs, once, in a call
// whose memory is kept (as after any host call), and the layer forgets the
// module. UnloadingModule answers the text of an error that ended the exit
// function; empty otherwise, and where none ran.
ORVANE_MX_API void LoadedModule(const void *code);
ORVANE_MX_API std::string UnloadingModule(const void *code);

// What mexMakeMemoryPersistent and mexMakeArrayPersistent make persistent
// while an owner is set belongs to that owner (the stand-in host sets the
// block's record for each call to a block); null sets none.
ORVANE_MX_API void SetPersistentOwner(const void *owner);
ORVANE_MX_API const void *PersistentOwner();
struct PersistentUse {
  std::size_t blocks = 0;
  std::size_t arrays = 0;
  std::size_t bytes = 0;  // of the blocks
};
// The live persistent blocks and arrays by the owner that made them
// persistent; what was made persistent with no owner set is left out.
ORVANE_MX_API std::unordered_map<const void *, PersistentUse>
LivePersistentByOwner();

// Allocations of host memory and arrays (mxMalloc, mxCalloc, mxCreate...,
// mxDuplicateArray) counted since the last ResetAllocationCount(). A deep
// copy counts one; mxDuplicateArray(nullptr) counts none.
ORVANE_MX_API std::size_t AllocationCount();
ORVANE_MX_API void ResetAllocationCount();

// Makes the allocation with this 1-based number (counted as above) fail;
// 0 makes none fail. mxMalloc, mxCalloc and mxDuplicateArray then answer
// null; the array constructors end the call with "Out of memory", as
// MATLAB's do. Only that one allocation fails.
ORVANE_MX_API void FailAllocation(std::size_t number);

// Console lines written with mexPrintf. Up to kMaxConsoleBytes are kept
// until taken or cleared; what comes after is dropped, marked once with
// kConsoleCut.
constexpr std::size_t kMaxConsoleBytes = std::size_t{16} << 20;
constexpr const char *kConsoleCut =
    "\n... (console output cut at 16777216 bytes)\n";
ORVANE_MX_API std::string Console();
ORVANE_MX_API std::string TakeConsole();
ORVANE_MX_API void ClearConsole();
// Also echo console output to stdout (off by default).
ORVANE_MX_API void EchoConsole(bool on);

// MATLAB functions reachable through mexCallMATLAB. A function answers 0
// for success; it may end the call with mexErrMsgTxt. It runs in the
// caller's scope. mexCallMATLAB ends the call for an unknown name ("Undefined
// function 'name'") and when a function answering 0 left an output slot
// null; it otherwise answers the function's status. mexCallMATLABWithTrap
// answers null on success and never ends the call: on any failure (those
// above, a non-zero status, or the function ending the call) it nulls the
// output slots and answers a new 1x1 struct with char fields "identifier"
// ("MATLAB:UndefinedFunction", "MATLAB:unassignedOutputs" or empty) and
// "message", held by the call like any other array.
using MatlabFunction =
    std::function<int(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[])>;
ORVANE_MX_API void RegisterFunction(const std::string &name,
                                    MatlabFunction function);
ORVANE_MX_API void UnregisterFunction(const std::string &name);
// Calls made by name, known or not, since the last ResetCallCounts().
ORVANE_MX_API std::size_t CallsOf(const std::string &name);
ORVANE_MX_API void ResetCallCounts();

// A 1x1 function handle without data, for tests of class handling; created
// like any array (counted, held by the call).
ORVANE_MX_API mxArray *CreateFunctionHandle();

// The names block projects built before the services took the house's
// casing call: each forwards to the service of the same name above.
template <typename... Args>
inline auto runCall(Args &&...args) {
  return RunCall(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto endCall(Args &&...args) {
  return EndCall(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto livePersistentBlocks(Args &&...args) {
  return LivePersistentBlocks(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto livePersistentArrays(Args &&...args) {
  return LivePersistentArrays(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto liveCallBlocks(Args &&...args) {
  return LiveCallBlocks(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto liveCallArrays(Args &&...args) {
  return LiveCallArrays(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto livePersistentBytes(Args &&...args) {
  return LivePersistentBytes(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto isLiveBlock(Args &&...args) {
  return IsLiveBlock(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto liveBlockBytes(Args &&...args) {
  return LiveBlockBytes(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto isLiveArray(Args &&...args) {
  return IsLiveArray(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto setPersistentOwner(Args &&...args) {
  return SetPersistentOwner(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto persistentOwner(Args &&...args) {
  return PersistentOwner(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto livePersistentByOwner(Args &&...args) {
  return LivePersistentByOwner(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto allocationCount(Args &&...args) {
  return AllocationCount(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto resetAllocationCount(Args &&...args) {
  return ResetAllocationCount(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto failAllocation(Args &&...args) {
  return FailAllocation(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto console(Args &&...args) {
  return Console(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto takeConsole(Args &&...args) {
  return TakeConsole(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto clearConsole(Args &&...args) {
  return ClearConsole(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto echoConsole(Args &&...args) {
  return EchoConsole(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto registerFunction(Args &&...args) {
  return RegisterFunction(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto unregisterFunction(Args &&...args) {
  return UnregisterFunction(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto callsOf(Args &&...args) {
  return CallsOf(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto resetCallCounts(Args &&...args) {
  return ResetCallCounts(std::forward<Args>(args)...);
}
template <typename... Args>
inline auto createFunctionHandle(Args &&...args) {
  return CreateFunctionHandle(std::forward<Args>(args)...);
}

}  // namespace embedded

#endif
