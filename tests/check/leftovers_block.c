/*
 * A block that leaves behind what its dialog parameter names, for the
 * runner's check of what blocks leave behind:
 *   0  nothing
 *   1  a persistent memory block, never freed
 *   2  a VarDec name, never deleted
 *   3  an error status at terminate
 *   4  console output that is not UTF-8 (two stray bytes)
 */
#include <stddef.h>

#include "host/sfunction_entry.h"
#include "support/block_support.h"

static int What(SimStruct *S) {
  const mxArray *param = ssGetSFcnParam(S, 0);
  return param != NULL && mxGetNumberOfElements(param) == 1
             ? (int)mxGetScalar(param)
             : 0;
}

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 1);
  if (ssGetSFcnParamsCount(S) != 1) {
    ssSetErrorStatus(S, "Incorrect parameter count");
    return;
  }
  if (!ssSetNumInputPorts(S, 0) || !ssSetNumOutputPorts(S, 0)) return;
  ssSetNumSampleTimes(S, 1);
  if (ssGetRootSS(S) == S) return;
  switch (What(S)) {
    case 1: {
      void *block = mxMalloc(24);
      if (block != NULL) mexMakeMemoryPersistent(block);
      break;
    }
    case 2:
      CreateVarDec(S, "left_behind");
      break;
    case 4:
      mexPrintf("caf\xe9 \xff\n");
      break;
    default:
      break;
  }
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

static void mdlTerminate(SimStruct *S) {
  if (What(S) == 3) ssSetErrorStatus(S, "Could not release the channel");
}

static const SFunctionMethods kMethods = {"orvane_test_leftovers",
                                          mdlInitializeSizes,
                                          mdlInitializeSampleTimes,
                                          NULL,
                                          NULL,
                                          NULL,
                                          mdlTerminate};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kMethods, nlhs, plhs, nrhs, prhs);
}
