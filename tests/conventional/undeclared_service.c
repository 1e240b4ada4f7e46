/*
 * A block in the conventional layout that calls a service this host does
 * not offer: its build must fail, naming the service.
 */
#define S_FUNCTION_NAME orvane_undeclared_service
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 0);
  ssSetNumSampleTimes(S, 1);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  UNUSED_ARG(tid);
  ssGetInputPortFrameData(S, 0);
}

static void mdlTerminate(SimStruct *S) { UNUSED_ARG(S); }

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
