// A minimal toolchain module for the cross-module registry test: its block
// runs, at flag 101, the one registry operation its dialog parameter names,
// and prints the outcome to the console:
//   "add <type> <name>"     AddDataReference with the block's record as Data
//   "find <type> <name>"    FindDataReference, printing the path of the Data
//   "remove <type> <name>"  RemoveDataReference
//   "vardec <name>"         CreateVarDec
//   "unvardec <name>"       DeleteVarDec
//   "end <text>"            ends the call through mexErrMsgTxt
// Built into two modules, each with its own copy of the support library.
#include <sstream>
#include <string>

#include "host/block_record.h"
#include "registry/data_reference_registry.h"
#include "registry/vardec.h"

namespace {

constexpr double kRecordVersion = 5200229.0;
constexpr int kInitializeSampleTimes = 101;

std::string stringParam(SimStruct *S) {
  const mxArray *param = ssGetSFcnParam(S, 0);
  std::string text;
  if (param == nullptr || !mxIsChar(param)) return text;
  const mxChar *chars = mxGetChars(param);
  for (size_t i = 0; i < mxGetNumberOfElements(param); ++i)
    text += static_cast<char>(chars[i]);
  return text;
}

void runOperation(SimStruct *S) {
  const std::string text = stringParam(S);
  std::istringstream words(text);
  std::string op, first, second;
  words >> op >> first >> second;
  const char *type = first.c_str();
  const char *name = second.c_str();
  if (op == "add") {
    mexPrintf("%s: %d\n", text.c_str(), AddDataReference(S, type, name, S));
  } else if (op == "find") {
    auto *owner = static_cast<SimStruct *>(FindDataReference(S, type, name));
    mexPrintf("%s: %s\n", text.c_str(),
              owner != nullptr ? ssGetPath(owner) : "(null)");
  } else if (op == "remove") {
    mexPrintf("%s: %d\n", text.c_str(), RemoveDataReference(S, type, name));
  } else if (op == "vardec") {
    mexPrintf("%s: %d\n", text.c_str(), CreateVarDec(S, first.c_str()));
  } else if (op == "unvardec") {
    mexPrintf("%s: %d\n", text.c_str(), DeleteVarDec(S, first.c_str()));
  } else if (op == "end") {
    // Unwinds through this module's frames, the strings above among them.
    mexErrMsgTxt(first.c_str());
  } else {
    ssSetErrorStatus(S, "unknown registry operation");
  }
}

SimStruct *recordFromState(const mxArray *state) {
  if (state == nullptr || !mxIsDouble(state) || mxIsComplex(state) ||
      mxIsSparse(state) || mxGetM(state) != 2 || mxGetN(state) != 1)
    return nullptr;
  const double *values = mxGetPr(state);
  if (values[1] != kRecordVersion) return nullptr;
  return reinterpret_cast<SimStruct *>(static_cast<uintptr_t>(values[0]));
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (nlhs < 0) {
    if (nrhs < 4 || plhs == nullptr) return;
    auto *S = reinterpret_cast<SimStruct *>(plhs[1]);
    if (static_cast<int>(mxGetScalar(prhs[3])) == kInitializeSampleTimes)
      runOperation(S);
    return;
  }
  SimStruct *S = nrhs >= 2 ? recordFromState(prhs[1]) : nullptr;
  if (S == nullptr) mexErrMsgTxt("registry probe needs a block record");
  ssSetNumSFcnParams(S, 1);
  ssSetNumSampleTimes(S, 1);
  S->sizes[SS_SIZES_VERSION] = static_cast<int_T>(kRecordVersion);
  plhs[0] = mxCreateDoubleMatrix(SS_SIZES_COUNT, 1, mxREAL);
  double *sizes = mxGetPr(plhs[0]);
  for (int i = 0; i < SS_SIZES_COUNT; ++i) sizes[i] = S->sizes[i];
}
