// A second floor for the Octave sizes call: the host allocations that the
// module's command-line sizes call makes (the temporary record's four
// blocks, nine input port records) and the 38-by-1 result, and nothing
// else.
#include "host/block_record.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  (void)prhs;
  mxCalloc(1, sizeof(SimStruct));
  mxCalloc(1, sizeof(ssModelInfo));
  mxCalloc(1, sizeof(const mxArray *));
  mxCalloc(1, sizeof(uint_T));
  mxCalloc(9, sizeof(ssInputPort));
  plhs[0] = mxCreateDoubleMatrix(38, 1, mxREAL);
}
