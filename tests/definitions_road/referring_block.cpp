// An I/O reference block: checks its reference while the model compiles.
// Parameters: name, behavior, by VarDec name.
#include "registry/io_definition.h"
#include "road_module.h"

namespace {

enum { kName, kBehavior, kByVarDec, kParamCount };

void InitializeSizes(SimStruct *S) {
  if (!road::DeclareInterface(S, kParamCount)) return;
  CheckIODefReference(S, road::TextParam(S, kName).c_str(),
                      road::TextParam(S, kBehavior).c_str(),
                      road::FlagParam(S, kByVarDec));
}

void Terminate(SimStruct *) {}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  road::Dispatch({InitializeSizes, Terminate}, nlhs, plhs, nrhs, prhs);
}
