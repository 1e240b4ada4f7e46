/*
 * A continuous integrator in the conventional layout, in C++: one
 * continuous state per element of its input, whose derivative is the
 * input; the output is the state. The input does not feed the output at
 * once, so an integrator breaks a loop.
 *
 * Dialog parameter: 0 initial condition (real scalar).
 */
#define S_FUNCTION_NAME orvane_example_integrator
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#define INITIAL_PARAM(S) ssGetSFcnParam(S, 0)

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 1);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  if (!mxIsDouble(INITIAL_PARAM(S)) ||
      mxGetNumberOfElements(INITIAL_PARAM(S)) != 1) {
    ssSetErrorStatus(S, "The initial condition must be a real scalar");
    return;
  }
  ssSetNumContStates(S, 1);
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, 1);
  ssSetInputPortDirectFeedThrough(S, 0, 0);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);
  ssSetNumSampleTimes(S, 1);
  ssSetSimStateCompliance(S, USE_DEFAULT_SIM_STATE);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, CONTINUOUS_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_INITIALIZE_CONDITIONS
static void mdlInitializeConditions(SimStruct *S) {
  ssGetContStates(S)[0] = mxGetScalar(INITIAL_PARAM(S));
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  UNUSED_ARG(tid);
  ssGetOutputPortRealSignal(S, 0)[0] = ssGetContStates(S)[0];
}

#define MDL_DERIVATIVES
static void mdlDerivatives(SimStruct *S) {
  InputRealPtrsType u = ssGetInputPortRealSignalPtrs(S, 0);
  ssGetdX(S)[0] = *u[0];
}

static void mdlTerminate(SimStruct *S) { UNUSED_ARG(S); }

#define MDL_RTW
static void mdlRTW(SimStruct *S) { ssWriteRTWParamSettings(S, 0); }

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
