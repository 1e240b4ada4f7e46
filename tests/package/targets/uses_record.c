/* A C block module's view of the seam: the record services and the entry
 * template, from Orvane::record alone. */
#include <stdio.h>

#include "host/sfunction_entry.h"

static void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 0);
  ssSetNumInputPorts(S, 0);
  ssSetNumOutputPorts(S, 0);
  ssSetNumSampleTimes(S, 1);
}
static void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
}

static const SFunctionMethods methods = {"uses_record",
                                         mdlInitializeSizes,
                                         mdlInitializeSampleTimes,
                                         NULL,
                                         NULL,
                                         NULL,
                                         NULL};

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&methods, nlhs, plhs, nrhs, prhs);
}

int main(void) {
  /* Linked, not run: a call needs a host. */
  void (*volatile entry)(int, mxArray **, int, const mxArray **) = mexFunction;
  void *(*volatile getUserData)(SimStruct *) = ssGetUserData;
  printf("record %s\n", entry != NULL && getUserData != NULL ? "ok" : "no");
  return 0;
}
