/*
 * A counter in the conventional Level-2 layout: one discrete state that
 * grows by the step parameter at each sample hit; the output is the count
 * before the hit's update.
 *
 * Dialog parameters: 0 step (scalar), 1 sample period (scalar, > 0).
 */
#define S_FUNCTION_NAME orvane_example_counter
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

#define STEP_PARAM(S) ssGetSFcnParam(S, 0)
#define PERIOD_PARAM(S) ssGetSFcnParam(S, 1)

static int_T IsRealScalar(const mxArray *a) {
  return a != NULL && mxIsDouble(a) && !mxIsComplex(a) &&
         mxGetNumberOfElements(a) == 1;
}

#define MDL_CHECK_PARAMETERS
static void mdlCheckParameters(SimStruct *S) {
  if (!IsRealScalar(STEP_PARAM(S))) {
    ssSetErrorStatus(S, "The step must be a real scalar");
    return;
  }
  if (!IsRealScalar(PERIOD_PARAM(S)) || mxGetScalar(PERIOD_PARAM(S)) <= 0.0) {
    ssSetErrorStatus(S, "The sample period must be a positive scalar");
  }
}

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 2);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  mdlCheckParameters(S);
  if (ssGetErrorStatus(S) != NULL) return;
  ssSetSFcnParamTunable(S, 0, SS_PRM_TUNABLE);
  ssSetSFcnParamTunable(S, 1, SS_PRM_NOT_TUNABLE);

  ssSetNumContStates(S, 0);
  ssSetNumDiscStates(S, 1);
  if (!ssSetNumInputPorts(S, 0)) return;
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, 1);
  ssSetOutputPortDataType(S, 0, SS_DOUBLE);
  ssSetNumSampleTimes(S, 1);
  ssSetSimStateCompliance(S, USE_DEFAULT_SIM_STATE);
  ssSetOptions(S, SS_OPTION_EXCEPTION_FREE_CODE);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, mxGetScalar(PERIOD_PARAM(S)));
  ssSetOffsetTime(S, 0, 0.0);
  ssSetModelReferenceSampleTimeDefaultInheritance(S);
}

#define MDL_INITIALIZE_CONDITIONS
static void mdlInitializeConditions(SimStruct *S) {
  ssGetRealDiscStates(S)[0] = 0.0;
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  real_T *y = ssGetOutputPortRealSignal(S, 0);
  UNUSED_ARG(tid);
  y[0] = ssGetRealDiscStates(S)[0];
}

#define MDL_UPDATE
static void mdlUpdate(SimStruct *S, int_T tid) {
  real_T *x = ssGetDiscStates(S);
  UNUSED_ARG(tid);
  x[0] += mxGetScalar(STEP_PARAM(S));
}

/* printf reaches the host's console in a MEX build. */
static void mdlTerminate(SimStruct *S) {
  real_T *x = ssGetRealDiscStates(S);
  if (x != NULL) printf("%s counted to %g\n", ssGetPath(S), x[0]);
}

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
