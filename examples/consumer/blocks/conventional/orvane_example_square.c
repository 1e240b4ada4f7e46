/*
 * A dynamically sized block in the conventional layout: it squares each
 * element of whatever width and data type reach it (double or single), and
 * takes both from its driver through its port width and data type methods.
 * It counts its calls in the integer work vector, sized once the width is
 * known.
 */
#define S_FUNCTION_NAME orvane_example_square
#define S_FUNCTION_LEVEL 2

#include "simstruc.h"

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 0);
  if (ssGetNumSFcnParams(S) != ssGetSFcnParamsCount(S)) return;
  if (!ssSetNumInputPorts(S, 1)) return;
  ssSetInputPortWidth(S, 0, DYNAMICALLY_SIZED);
  ssSetInputPortDataType(S, 0, DYNAMICALLY_TYPED);
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 1)) return;
  ssSetOutputPortWidth(S, 0, DYNAMICALLY_SIZED);
  ssSetOutputPortDataType(S, 0, DYNAMICALLY_TYPED);
  ssSetNumSampleTimes(S, 1);
  ssSetNumIWork(S, DYNAMICALLY_SIZED);
}

#define MDL_SET_INPUT_PORT_WIDTH
static void mdlSetInputPortWidth(SimStruct *S, int_T port, int_T width) {
  ssSetInputPortWidth(S, port, width);
  ssSetOutputPortWidth(S, 0, width);
}

#define MDL_SET_OUTPUT_PORT_WIDTH
static void mdlSetOutputPortWidth(SimStruct *S, int_T port, int_T width) {
  ssSetOutputPortWidth(S, port, width);
  ssSetInputPortWidth(S, 0, width);
}

#define MDL_SET_INPUT_PORT_DATA_TYPE
static void mdlSetInputPortDataType(SimStruct *S, int_T port, DTypeId id) {
  if (id != SS_DOUBLE && id != SS_SINGLE) {
    ssSetErrorStatus(S, "The input must be double or single");
    return;
  }
  ssSetInputPortDataType(S, port, id);
  ssSetOutputPortDataType(S, 0, id);
}

#define MDL_SET_OUTPUT_PORT_DATA_TYPE
static void mdlSetOutputPortDataType(SimStruct *S, int_T port, DTypeId id) {
  mdlSetInputPortDataType(S, 0, id);
  UNUSED_ARG(port);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

#define MDL_SET_WORK_WIDTHS
static void mdlSetWorkWidths(SimStruct *S) { ssSetNumIWork(S, 1); }

static void mdlOutputs(SimStruct *S, int_T tid) {
  const int_T width = ssGetOutputPortWidth(S, 0);
  int_T i;
  UNUSED_ARG(tid);
  if (ssGetOutputPortDataType(S, 0) == SS_SINGLE) {
    InputReal32PtrsType u = (InputReal32PtrsType)ssGetInputPortSignalPtrs(S, 0);
    real32_T *y = (real32_T *)ssGetOutputPortSignal(S, 0);
    for (i = 0; i < width; ++i) y[i] = *u[i] * *u[i];
  } else {
    InputRealPtrsType u = ssGetInputPortRealSignalPtrs(S, 0);
    real_T *y = ssGetOutputPortRealSignal(S, 0);
    for (i = 0; i < width; ++i) y[i] = *u[i] * *u[i];
  }
  ssSetIWorkValue(S, 0, ssGetIWorkValue(S, 0) + 1);
}

static void mdlTerminate(SimStruct *S) { UNUSED_ARG(S); }

#ifdef MATLAB_MEX_FILE
#include "simulink.c"
#else
#include "cg_sfun.h"
#endif
