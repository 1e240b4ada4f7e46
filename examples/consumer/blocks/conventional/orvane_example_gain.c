/*
 * A gain in the conventional layout: the scalar input times each factor of
 * the gain parameter, one output element per factor. The factors are
 * copied into the real work vector at the start, as blocks keep what they
 * compute once.
 *
 * Dialog parameter: 0 gain (real row or column of factors, at least one).
 */
#define S_FUNCTION_NAME orvane_example_gain
#define S_FUNCTION_LEVEL 2

#include "example_scale.h"
#include "simstruc.h"

#define GAIN_PARAM(S) ssGetSFcnParam(S, 0)

static int_T FactorCount(SimStruct *S) {
  return (int_T)mxGetNumberOfElements(GAIN_PARAM(S));
}

static void mdlInitializeSizes(SimStruct *S) {
  const mxArray *gain;
  ssSetNumSFcnParams(S, 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  gain = GAIN_PARAM(S);
  if (!mxIsDouble(gain) || mxIsComplex(gain) ||
      mxGetNumberOfElements(gain) < 1) {
    ssSetErrorStatus(S, "The gain must be real factors, at least one");
    return;
  }
  ssSetSFcnParamTunable(S, 0, SS_PRM_TUNABLE);

  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, 1);
  ssSetInputPortDataType(S, 0, SS_DOUBLE);
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, FactorCount(S));
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);

  ssSetNumRWork(S, FactorCount(S));
  ssSetNumSampleTimes(S, 1);
  ssSetOptions(S, SS_OPTION_EXCEPTION_FREE_CODE |
                      SS_OPTION_ALLOW_INPUT_SCALAR_EXPANSION);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_START
static void mdlStart(SimStruct *S) {
  const real_T *factors = mxGetPr(GAIN_PARAM(S));
  int_T i;
  for (i = 0; i < ssGetNumRWork(S); ++i) ssSetRWorkValue(S, i, factors[i]);
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  InputRealPtrsType u = ssGetInputPortRealSignalPtrs(S, 0);
  UNUSED_ARG(tid);
  ExampleScale(ssGetRWork(S), ssGetNumRWork(S), *u[0],
               ssGetOutputPortRealSignal(S, 0));
}

static void mdlTerminate(SimStruct *S) { UNUSED_ARG(S); }

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
