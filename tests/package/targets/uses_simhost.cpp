// A test driver's view of the stand-in host, from Orvane::simhost alone: a
// block of its own, compiled and simulated in a model.
#include <cstdio>

#include "host/sfunction_entry.h"
#include "standin/simhost/sim_host.h"

namespace {

void Sizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 0);
  ssSetNumInputPorts(S, 0);
  ssSetNumOutputPorts(S, 0);
  ssSetNumSampleTimes(S, 1);
  ssSetUserData(ssGetRootSS(S), nullptr);
}
void SampleTimes(SimStruct *S) { ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME); }

const SFunctionMethods kMethods = {
    "uses_simhost", Sizes, SampleTimes, nullptr, nullptr, nullptr, nullptr};

void Entry(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kMethods, nlhs, plhs, nrhs, prhs);
}

}  // namespace

int main() {
  simhost::Model model("uses_simhost");
  model.addBlock("Block", Entry, {}, "uses_simhost");
  const bool ok = model.compile() && model.simulate(2);
  std::printf("simhost %s\n", ok ? "ok" : model.error().c_str());
  return ok ? 0 : 1;
}
