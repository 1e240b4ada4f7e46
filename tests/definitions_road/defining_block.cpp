// A block that defines an I/O definition while the model compiles and
// deletes it when the simulation ends. Parameters: name, resource,
// behavior, shareable, uses VarDec.
#include "registry/io_definition.h"
#include "road_module.h"

namespace {

enum { kName, kResource, kBehavior, kShareable, kUsesVarDec, kParamCount };

void InitializeSizes(SimStruct *S) {
  if (!road::DeclareInterface(S, kParamCount)) return;
  // A refusal has set the error status, which ends the compilation.
  CreateIODef(S, road::TextParam(S, kName).c_str(),
              road::TextParam(S, kResource).c_str(),
              road::TextParam(S, kBehavior).c_str(),
              road::FlagParam(S, kShareable), road::FlagParam(S, kUsesVarDec));
}

void Terminate(SimStruct *S) {
  DeleteIODef(S, road::TextParam(S, kName).c_str());
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  road::Dispatch({InitializeSizes, Terminate}, nlhs, plhs, nrhs, prhs);
}
