// Two toolchain blocks for the allocation-failure sweep, entered through
// mexFunction on the stand-in host like any module. The defining block, while
// the model compiles, reads its names as string parameters, claims a VarDec
// name, creates a data reference with an array and replaces its data,
// creates two I/O definitions and registers the custom types; at terminate
// it deletes all of it. The referring block reads its names and refers to
// the definitions.
//
// Every support operation they call is logged with whether it failed and
// whether the one failing allocation of the run fell inside it; a block
// stops at the first failure, with an error status of its own if the
// operation set none, as a block ends the compilation.
#ifndef ORVANE_TESTS_RELIABILITY_TOOLCHAIN_BLOCKS_H
#define ORVANE_TESTS_RELIABILITY_TOOLCHAIN_BLOCKS_H

#include <cstddef>
#include <string>
#include <vector>

#include "host/block_record.h"

namespace sweep {

// The texts and arrays the blocks are given and create.
constexpr const char *kName = "speed";
constexpr const char *kResource = "UART1";
constexpr const char *kBehavior = "Input";
constexpr const char *kVarDec = "mode";
constexpr const char *kStatusDef = "status";
constexpr const char *kTable = "table";
constexpr std::size_t kTableElements = 6;     // the array it is created with
constexpr std::size_t kReplacedElements = 4;  // the array that replaces it
// The error status a block sets when a failed operation set none.
constexpr const char *kBlockStatus = "toolchain block: operation failed";

struct Event {
  std::string block;
  std::string op;
  bool hit;             // the failing allocation was made inside it
  bool failed;          // its result was its failure value
  std::string status;   // the error status it left, "" for none
  std::string console;  // what it printed
};

// The log of the current run, and the number of the allocation that fails
// in it (0: none).
extern std::vector<Event> events;
extern std::size_t failingAllocation;

// The blocks' S-function names, which the host passes with their records.
constexpr const char *kDefiningName = "sweep_defining";
constexpr const char *kReferringName = "sweep_referring";

void DefiningEntry(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);
void ReferringEntry(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

}  // namespace sweep

#endif
