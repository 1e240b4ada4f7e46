// The entry template with a block of its own: what a block leaves out, and
// the name the block gives.
#include "host/sfunction_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace {

int sampleTimeCalls = 0;

void Sizes(SimStruct *S) {
  ssSetNumSFcnParams(S, 0);
  ssSetNumInputPorts(S, 1);
  ssSetInputPortWidth(S, 0, 2);
  ssSetNumOutputPorts(S, 0);
  ssSetNumSampleTimes(S, 1);
}

void SampleTimes(SimStruct *S) {
  ++sampleTimeCalls;
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
}

const SFunctionMethods kPlain = {"plain_block", Sizes,   SampleTimes, nullptr,
                                 nullptr,       nullptr, nullptr};
const SFunctionMethods kIncomplete = {"plain_block", Sizes,   nullptr, nullptr,
                                      nullptr,       nullptr, nullptr};

void PlainEntry(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kPlain, nlhs, plhs, nrhs, prhs);
}

void IncompleteEntry(int nlhs, mxArray *plhs[], int nrhs,
                     const mxArray *prhs[]) {
  RunSFunctionEntry(&kIncomplete, nlhs, plhs, nrhs, prhs);
}

TEST(SFunctionEntry, LeftOutMethodsAreNotCalled) {
  simhost::Model model("m");
  simhost::Block &block = model.addBlock("B", PlainEntry, {}, "plain_block");
  sampleTimeCalls = 0;
  // No dimension methods: the host proposes no dimensions, and a call for
  // them is refused; outputs and terminate do nothing.
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_EQ(sampleTimeCalls, 1);
  EXPECT_TRUE(model.dimensionRegistrations.empty());
  int_T width = 2;
  const DimsInfo_T dims = {2, 1, &width, nullptr};
  EXPECT_FALSE(model.portDimensionsCall(block, 0, dims));
  EXPECT_EQ(model.error(),
            "m/B: Unexpected call to mdlSetInputPortDimensionInfo");
  EXPECT_TRUE(model.simulate(2)) << model.error();
}

TEST(SFunctionEntry, NamesAndRequiredMethodsAreChecked) {
  simhost::Model model("m");
  model.addBlock("Wrong", PlainEntry, {}, "other_name");
  EXPECT_FALSE(model.compile());
  EXPECT_EQ(model.error(),
            "m/Wrong: S-function name mismatch. Name in source is \"#define "
            "S_FUNCTION_NAME plain_block\", whereas name of the S-function MEX "
            "file is \"other_name\". The source needs to be updated");

  model.blocks().clear();
  model.addBlock("Incomplete", IncompleteEntry, {}, "plain_block");
  EXPECT_FALSE(model.compile());
  EXPECT_EQ(model.error(),
            "m/Incomplete: S-function entry without its name and required "
            "methods");
  embedded::endCall();
}

}  // namespace
