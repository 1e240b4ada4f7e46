// The entry both road modules share: a sizes call finds the block record in
// the state argument, runs the module's sizes method and hands the sizes
// back; a method call runs sample times, outputs (nothing) or terminate.
// Dialog parameters choose what the methods do.
#ifndef ORVANE_TESTS_DEFINITIONS_ROAD_ROAD_MODULE_H
#define ORVANE_TESTS_DEFINITIONS_ROAD_ROAD_MODULE_H

#include <stdint.h>

#include <string>

#include "host/block_record.h"

namespace road {

constexpr double kRecordVersion = 5200229.0;

struct Methods {
  void (*initializeSizes)(SimStruct *S);
  void (*terminate)(SimStruct *S);
};

// The text of a character parameter; empty for anything else.
inline std::string TextParam(SimStruct *S, int index) {
  const mxArray *param = ssGetSFcnParam(S, index);
  std::string text;
  if (param == nullptr || !mxIsChar(param)) return text;
  const mxChar *chars = mxGetChars(param);
  for (size_t i = 0; i < mxGetNumberOfElements(param); ++i)
    text += static_cast<char>(chars[i]);
  return text;
}

inline int FlagParam(SimStruct *S, int index) {
  const mxArray *param = ssGetSFcnParam(S, index);
  return param != nullptr && mxGetScalar(param) != 0.0;
}

// Declares an interface without ports and checks the parameter count; false
// when the count is wrong (the error status is then set).
inline bool DeclareInterface(SimStruct *S, int paramCount) {
  ssSetNumSFcnParams(S, paramCount);
  if (ssGetSFcnParamsCount(S) != paramCount) {
    ssSetErrorStatus(S, "Incorrect parameter count\n");
    return false;
  }
  ssSetNumInputPorts(S, 0);
  ssSetNumOutputPorts(S, 0);
  ssSetNumSampleTimes(S, 1);
  return true;
}

inline SimStruct *RecordOf(const mxArray *state) {
  if (state == nullptr || !mxIsDouble(state) || mxGetM(state) != 2 ||
      mxGetNumberOfElements(state) != 2)
    return nullptr;
  const double *values = mxGetPr(state);
  if (values[1] != kRecordVersion) return nullptr;
  return reinterpret_cast<SimStruct *>(
      static_cast<uintptr_t>(static_cast<uint64_t>(values[0])));
}

inline void Dispatch(const Methods &methods, int nlhs, mxArray *plhs[],
                     int nrhs, const mxArray *prhs[]) {
  if (nrhs < 4) mexErrMsgTxt("road module called with too few arguments");
  if (nlhs < 0) {
    auto *S = reinterpret_cast<SimStruct *>(plhs[1]);
    switch (static_cast<int>(mxGetScalar(prhs[3]))) {
      case 101:
        ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
        ssSetOffsetTime(S, 0, 0.0);
        break;
      case 104:
        break;
      case 107:
        methods.terminate(S);
        break;
      default:
        ssSetErrorStatus(S, "Invalid flag encountered in simulink");
    }
    return;
  }
  SimStruct *S = RecordOf(prhs[1]);
  if (S == nullptr) mexErrMsgTxt("road module needs a block record");
  S->sizes[SS_SIZES_VERSION] = static_cast<int_T>(kRecordVersion);
  methods.initializeSizes(S);
  plhs[0] = mxCreateDoubleMatrix(SS_SIZES_COUNT, 1, mxREAL);
  for (int i = 0; i < SS_SIZES_COUNT; ++i) mxGetPr(plhs[0])[i] = S->sizes[i];
}

}  // namespace road

#endif
