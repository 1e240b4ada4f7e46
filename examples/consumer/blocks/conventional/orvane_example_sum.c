/*
 * A two-input sum in the conventional layout: both inputs feed the output
 * at once (direct feedthrough), so the host runs the blocks that drive it
 * first. Element by element, with contiguous inputs.
 *
 * Dialog parameter: 0 signs, two numbers (e.g. [1 -1] for a difference).
 * It calls the support layer as any toolchain block may: the output starts
 * from its type's zero.
 */
#define S_FUNCTION_NAME orvane_example_sum
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"
#include "support/block_support.h"

#define SIGNS_PARAM(S) ssGetSFcnParam(S, 0)

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct *S) {
  const mxArray *signs = SIGNS_PARAM(S);
  if (!mxIsDouble(signs) || mxIsComplex(signs) ||
      mxGetNumberOfElements(signs) != 2)
    ssSetErrorStatus(S, "The signs must be two real numbers");
}

static void mdlInitializeSizes(SimStruct *S) {
  int_T port;
  ssSetNumSFcnParams(S, 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (ssGetErrorStatus(S) != NULL) return;

  if (!ssSetNumInputPorts(S, 2)) return;
  for (port = 0; port < 2; ++port) {
    ssSetInputPortWidth(S, port, DYNAMICALLY_SIZED);
    ssSetInputPortDataType(S, port, SS_DOUBLE);
    ssSetInputPortDirectFeedThrough(S, port, 1);
    ssSetInputPortRequiredContiguous(S, port, 1);
  }
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, DYNAMICALLY_SIZED);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
  ssSetNumSampleTimes(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  const real_T *a = ssGetInputPortRealSignal(S, 0);
  const real_T *b = ssGetInputPortRealSignal(S, 1);
  const real_T *signs = mxGetPr(SIGNS_PARAM(S));
  real_T *y = ssGetOutputPortRealSignal(S, 0);
  int_T i;
  UNUSED_ARG(tid);
  ZeroFillOutputPort(S, 0);
  for (i = 0; i < ssGetOutputPortWidth(S, 0); ++i)
    y[i] += signs[0] * a[i] + signs[1] * b[i];
}

static void mdlTerminate(SimStruct *S) { UNUSED_ARG(S); }

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
