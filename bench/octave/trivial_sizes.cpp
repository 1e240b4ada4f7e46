// The floor of a command-line sizes call in Octave: a MEX file that only
// answers a 38-by-1 array.
#include <mex.h>

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  (void)prhs;
  plhs[0] = mxCreateDoubleMatrix(38, 1, mxREAL);
}
