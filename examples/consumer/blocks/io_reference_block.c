/*
 * An I/O reference block, written in C: it refers to an I/O definition by
 * name and checks, while the model compiles, that the definition may be
 * used with its behavior and its kind of name. In simulation its output
 * holds the zero value of its type.
 *
 * Dialog parameters, in this order:
 *   0 name       text: the definition referred to
 *   1 behavior   text: how this block uses the signal
 *   2 by_vardec  flag: the definition is named by its VarDec name (1) or by
 *                its resource name (0)
 *   3 signal     array: its shape and class make the output port's
 */
#include <stddef.h>

#include "host/sfunction_entry.h"
#include "support/block_support.h"

#define S_FUNCTION_NAME_TEXT "orvane_example_io_reference"

enum { kName, kBehavior, kByVarDec, kSignal, kCount };

/* GetStringParam reads anything but a two-row character array as empty
 * text, so an empty text is most often one written as a single row
 * ('speed') and the refusal shows the form to write. */
static const char *const kNoName =
    "The name parameter holds no text: write it as a two-row char array, "
    "e.g. ['speed';'     ']";
static const char *const kNoBehavior =
    "The behavior parameter holds no text: write it as a two-row char array, "
    "e.g. ['Input';'     ']";

static void CheckReference(SimStruct *S) {
  const mxArray *flag = ssGetSFcnParam(S, kByVarDec);
  char *name;
  char *behavior;
  if (flag == NULL || mxGetNumberOfElements(flag) != 1 || mxIsComplex(flag) ||
      !(mxIsNumeric(flag) || mxIsLogical(flag))) {
    ssSetErrorStatus(S, "The by-VarDec parameter must be 0 or 1");
    return;
  }
  name = GetStringParam(S, kName);
  behavior = GetStringParam(S, kBehavior);
  /* A refusal sets the error status, which ends the compilation. */
  if (name != NULL && behavior != NULL) {
    if (name[0] == '\0')
      ssSetErrorStatus(S, kNoName);
    else if (behavior[0] == '\0')
      ssSetErrorStatus(S, kNoBehavior);
    else
      CheckIODefReference(S, name, behavior, mxGetScalar(flag) != 0.0);
  }
  mxFree(name);
  mxFree(behavior);
}

static void mdlInitializeSizes(SimStruct *S) {
  int_T i;
  ssSetNumSFcnParams(S, kCount);
  if (ssGetSFcnParamsCount(S) != kCount) {
    ssSetErrorStatus(S, "Incorrect parameter count");
    return;
  }
  for (i = 0; i < kCount; ++i) ssSetSFcnParamTunable(S, i, 0);

  if (!ssSetNumInputPorts(S, 0)) return;
  if (!ssSetNumOutputPorts(S, 1)) return;
  SetOutputPortFromParam(S, 0, ssGetSFcnParam(S, kSignal));
  if (ssGetOutputPortDataType(S, 0) == INVALID_DTYPE_ID) {
    ssSetErrorStatus(S, "The signal parameter must be numeric or logical");
    return;
  }
  ssSetNumSampleTimes(S, 1);

  /* A sizes call from the command line has no model, so no registry. */
  if (ssGetRootSS(S) != S) CheckReference(S);
}

static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

static void mdlOutputs(SimStruct *S, int_T tid) {
  (void)tid;
  ZeroFillOutputPort(S, 0);
}

static const SFunctionMethods kMethods = {S_FUNCTION_NAME_TEXT,
                                          mdlInitializeSizes,
                                          mdlInitializeSampleTimes,
                                          NULL,
                                          NULL,
                                          mdlOutputs,
                                          NULL};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kMethods, nlhs, plhs, nrhs, prhs);
}
