// A second floor for the Octave sizes call: the host allocations that the
// module's command-line sizes call makes (one block for the temporary record
// with its port records and parameter slot) and the 38-by-1 result, and
// nothing else.
#include "host/block_record.h"

extern "C" void mexFunction(int nlhs, mxArray *plhs[], int nrhs,
                            const mxArray *prhs[]) {
  (void)nlhs;
  (void)nrhs;
  (void)prhs;
  mxCalloc(1, sizeof(SimStruct) + sizeof(ssModelInfo) +
                  12 * sizeof(ssInputPort) + 2 * sizeof(ssOutputPort) +
                  sizeof(const mxArray *) + sizeof(uint_T));
  plhs[0] = mxCreateDoubleMatrix(38, 1, mxREAL);
}
