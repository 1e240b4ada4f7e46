// The protocol module's entry: every host call runs through the entry
// template with the protocol block's methods.
#include "block/protocol_block.h"
#include "host/sfunction_entry.h"

namespace {

const SFunctionMethods kProtocolMethods = {S_FUNCTION_NAME_TEXT,
                                           mdlInitializeSizes,
                                           mdlInitializeSampleTimes,
                                           mdlSetInputPortDimensionInfo,
                                           mdlSetOutputPortDimensionInfo,
                                           mdlOutputs,
                                           mdlTerminate};

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kProtocolMethods, nlhs, plhs, nrhs, prhs);
}
