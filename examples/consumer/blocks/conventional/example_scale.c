/*
 * A computation file of the example blocks: plain C that a block library
 * shares between blocks. Built into a module it reports through the
 * host's console; elsewhere it stays quiet.
 */
#ifdef MATLAB_MEX_FILE
#include "simstruc.h"
#endif

#include "example_scale.h"

void ExampleScale(const double *factors, int count, double value, double *out) {
  int i;
  for (i = 0; i < count; ++i) out[i] = factors[i] * value;
#ifdef MATLAB_MEX_FILE
  if (count == 0) mexWarnMsgTxt("ExampleScale: nothing to scale");
#endif
}
