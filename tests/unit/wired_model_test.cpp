// Wired models on the stand-in host: the wiring checks, sample hits and
// inherited times, the run order direct feedthrough gives, the host's
// bounded vectors and the services as a block in simulation sees them.
// Each block here is configured by its path.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "conventional/conventional_services.h"
#include "host/sfunction_entry.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace {

struct Port {
  int_T width = 1;
  DTypeId type = SS_DOUBLE;
  int_T feedthrough = 1;
};

struct Config {
  std::vector<Port> inputs;
  std::vector<Port> outputs;
  double period = INHERITED_SAMPLE_TIME;
  double offset = 0.0;
  int_T discStates = 0;
  // Outputs: each output element is the first input's plus `add`, or `add`.
  double add = 0.0;
  bool writeCode = false;  // calls a code generation service
};

std::map<std::string, Config> configs;
std::vector<std::string> log;

Config &ConfigOf(SimStruct *S) { return configs[ssGetPath(S)]; }

void Sizes(SimStruct *S) {
  const Config &c = ConfigOf(S);
  ssSetNumSFcnParams(S, 0);
  ssSetNumDiscStates(S, c.discStates);
  ssSetNumInputPorts(S, static_cast<int_T>(c.inputs.size()));
  for (int_T p = 0; p < static_cast<int_T>(c.inputs.size()); ++p) {
    ssSetInputPortWidth(S, p, c.inputs[p].width);
    ssSetInputPortDataType(S, p, c.inputs[p].type);
    ssSetInputPortDirectFeedThrough(S, p, c.inputs[p].feedthrough);
  }
  ssSetNumOutputPorts(S, static_cast<int_T>(c.outputs.size()));
  for (int_T p = 0; p < static_cast<int_T>(c.outputs.size()); ++p) {
    ssSetOutputPortWidth(S, p, c.outputs[p].width);
    ssSetOutputPortDataType(S, p, c.outputs[p].type);
  }
  // Nothing of the simulation exists yet.
  if (ssGetRealDiscStates(S) != nullptr || ssGetInputPortSignal(S, 0))
    ssSetErrorStatus(S, "simulation data in the sizes call");
  ssSetNumSampleTimes(S, 1);
}

void SampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, ConfigOf(S).period);
  ssSetOffsetTime(S, 0, ConfigOf(S).offset);
}

void Outputs(SimStruct *S, int_T) {
  const Config &c = ConfigOf(S);
  log.push_back(std::string(ssGetPath(S)) + " at " + std::to_string(ssGetT(S)) +
                (ssIsSampleHit(S, 0, 0) ? "" : " without a hit"));
  if (c.writeCode) ssWriteRTWParamSettings(S, 0);
  if (c.outputs.empty() || c.outputs[0].type != SS_DOUBLE) return;
  real_T *y = ssGetOutputPortRealSignal(S, 0);
  for (int_T i = 0; i < ssGetOutputPortWidth(S, 0); ++i)
    y[i] = c.add + (c.inputs.empty() ? 0.0 : ssGetInputPortRealSignal(S, 0)[i]);
}

const SFunctionMethods kMethods = {"configured", Sizes,   SampleTimes, nullptr,
                                   nullptr,      Outputs, nullptr};
void Check(SimStruct *) { log.push_back("check"); }
const SFunctionFurtherMethods kFurther = {Check,   nullptr, nullptr, nullptr,
                                          nullptr, nullptr, nullptr, nullptr,
                                          nullptr, nullptr};

void Entry(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntryWith(&kMethods, &kFurther, nlhs, plhs, nrhs, prhs);
}

class WiredModel : public ::testing::Test {
 protected:
  void SetUp() override {
    configs.clear();
    log.clear();
  }
  void TearDown() override { embedded::EndCall(); }

  simhost::Block &Add(const std::string &name, const Config &config) {
    configs["m/" + name] = config;
    return model.addBlock(name, Entry, {}, "configured");
  }
  // The line's ports stand at columns 9 and 15 of its line in the model's
  // text, the line itself at column 1.
  void Connect(int from, int fromPort, int to, int toPort, int line = 1) {
    model.connections.push_back(
        {from, fromPort, to, toPort, {line, 1}, {line, 9}, {line, 15}});
  }

  simhost::Model model{"m"};
};

// A wiring failure is a record: the block, the part of the line at fault
// (the line where declarations meet, the port a line names that the block
// lacks) and whether the model's description or a block is at fault.
TEST_F(WiredModel, WiringChecksNameThePartOfTheLine) {
  const Config source{{}, {{2, SS_INT16, 0}}};
  const Config sink{{{2, SS_DOUBLE, 1}}, {}};
  using simhost::FailureOrigin;
  const struct {
    int fromPort, toPort;
    bool twice;
    int block;
    simhost::SourcePosition at;
    FailureOrigin origin;
    const char *message;
  } cases[] = {
      {0,
       0,
       false,
       1,
       {7, 1},
       FailureOrigin::Block,
       "output 0 of m/Src is int16, input 0 of m/Sink is double (types are "
       "not converted)"},
      {1,
       0,
       false,
       0,
       {7, 9},
       FailureOrigin::Description,
       "m/Src has no output 1"},
      {0,
       3,
       false,
       1,
       {7, 15},
       FailureOrigin::Description,
       "m/Sink has no input 3"},
      {0,
       0,
       true,
       1,
       {8, 15},
       FailureOrigin::Description,
       "input 0 of m/Sink is already fed by the line at 7:1"},
  };
  for (const auto &c : cases) {
    model.blocks().clear();
    model.connections.clear();
    Add("Src", source);
    Add("Sink", sink);
    Connect(0, c.fromPort, 1, c.toPort, 7);
    if (c.twice) Connect(0, 0, 1, 0, 8);
    EXPECT_FALSE(model.compile());
    ASSERT_EQ(model.failures().size(), 1u) << c.message;
    const simhost::Failure &f = model.failures().front();
    EXPECT_EQ(f.phase, simhost::Phase::Compile);
    EXPECT_EQ(f.block, c.block);
    EXPECT_EQ(f.method, nullptr);
    EXPECT_EQ(f.at.line, c.at.line);
    EXPECT_EQ(f.at.column, c.at.column);
    EXPECT_EQ(f.origin, c.origin);
    EXPECT_EQ(f.message, c.message);
  }
}

TEST_F(WiredModel, WidthsComeFromTheDriverAndTheOrderFromFeedthrough) {
  Config sink{{{-1, SS_DOUBLE, 1}}, {{-1}}};
  sink.add = 10.0;
  Config source{{}, {{3}}, 0.5, 0.0};
  source.add = 1.0;
  Add("Sink", sink);  // first in the file, run second
  Add("Src", source);
  Add("Alone", Config{{{1}}, {}});
  Connect(1, 0, 0, 0);
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_EQ(model.blocks()[0]->input(0).width, 3);
  EXPECT_EQ(model.blocks()[0]->output(0).width, 3);
  EXPECT_EQ(model.runOrder(), (std::vector<int>{1, 0, 2}));
  EXPECT_EQ(model.unconnectedInputs(),
            std::vector<std::string>{"m/Alone input 0"});
  EXPECT_EQ(model.stepSize(), 0.5);
  const auto connected = [&](int block, bool output) {
    int_T answer = -1;
    model.blockCall(*model.blocks()[block], [&](SimStruct *S) {
      answer = output ? ssGetOutputPortConnected(S, 0)
                      : ssGetInputPortConnected(S, 0);
    });
    return answer;
  };
  EXPECT_EQ(connected(0, false), 1);
  EXPECT_EQ(connected(1, true), 1);
  EXPECT_EQ(connected(0, true), 0);
  EXPECT_EQ(connected(2, false), 0);
  ASSERT_TRUE(model.start()) << model.error();
  ASSERT_TRUE(model.step(0)) << model.error();
  // The sink read its driver's output of the same step.
  const auto &y = model.blocks()[0]->outputSignal(0);
  EXPECT_EQ(reinterpret_cast<const double *>(y.data())[2], 11.0);
  // The host calls the parameter check only when parameters change.
  EXPECT_EQ(std::count(log.begin(), log.end(), "check"), 0);
}

TEST_F(WiredModel, AnInputsWidthSettlesItsDriversOutput) {
  Add("Src", Config{{}, {{-1}}});
  Add("Sink", Config{{{4}}, {}});
  Connect(0, 0, 1, 0);
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_EQ(model.blocks()[0]->output(0).width, 4);
  ASSERT_TRUE(model.step(0)) << model.error();
}

TEST_F(WiredModel, DiscreteBlocksRunAtTheirHits) {
  model.settings.stepSize = 0.25;
  Add("Late", Config{{}, {{1}}, 1.0, 0.5});
  Add("Every", Config{{}, {{1}}});
  ASSERT_TRUE(model.compile()) << model.error();
  for (int step = 0; step < 8; ++step)
    ASSERT_TRUE(model.step(step)) << model.error();
  std::vector<std::string> late;
  for (const std::string &line : log)
    if (line.compare(0, 6, "m/Late") == 0) late.push_back(line);
  EXPECT_EQ(late, (std::vector<std::string>{"m/Late at 0.500000",
                                            "m/Late at 1.500000"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "m/Every at 1.750000"), 1);
}

// An inherited time is the fastest that reaches the block along the lines,
// through other inheriting blocks and around loops, whatever the order the
// blocks are listed in; nothing reaching it leaves "every step".
TEST_F(WiredModel, InheritedTimesAreTheFastestThatReach) {
  const Port in{1, SS_DOUBLE, 0};
  const Config inheriting{{in, in}, {{1}}};
  const struct {
    const char *name;
    std::vector<std::pair<std::string, Config>> blocks;
    std::vector<std::array<int, 4>> lines;         // from, port, to, port
    std::vector<std::pair<double, double>> times;  // of each block
  } cases[] = {
      {"the faster driver listed last",
       {{"Join", inheriting},
        {"Slow", Config{{}, {{1}}, 1.0, 0.5}},
        {"Fast", Config{{}, {{1}}, 0.25, 0.125}}},
       {{1, 0, 0, 0}, {2, 0, 0, 1}},
       {{0.25, 0.125}, {1.0, 0.5}, {0.25, 0.125}}},
      {"through a loop of inheriting blocks, a continuous time first",
       {{"A", inheriting},
        {"B", inheriting},
        {"Discrete", Config{{}, {{1}}, 0.5, 0.0}},
        {"Continuous", Config{{}, {{1}}, 0.0, 0.0}}},
       {{0, 0, 1, 0}, {1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 1, 1}},
       {{0.0, 0.0}, {0.0, 0.0}, {0.5, 0.0}, {0.0, 0.0}}},
      {"nothing reaches it",
       {{"Alone", inheriting}},
       {},
       {{INHERITED_SAMPLE_TIME, 0.0}}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    configs.clear();
    model.blocks().clear();
    model.connections.clear();
    for (const auto &[name, config] : c.blocks) Add(name, config);
    for (const auto &l : c.lines) Connect(l[0], l[1], l[2], l[3]);
    ASSERT_TRUE(model.compile()) << model.error();
    for (std::size_t b = 0; b < c.times.size(); ++b)
      EXPECT_EQ(model.resolvedSampleTimes(static_cast<int>(b)),
                (std::vector<std::pair<double, double>>{c.times[b]}))
          << "block " << b;
  }
}

// A block listed before its driver runs after it, and still sees its own
// hits.
TEST_F(WiredModel, HitsFollowTheRunOrder) {
  model.settings.stepSize = 0.25;
  Add("Sink", Config{{{1}}, {}, 0.5, 0.0});
  Add("Src", Config{{}, {{1}}, 1.0, 0.25});
  Connect(1, 0, 0, 0);
  ASSERT_TRUE(model.compile()) << model.error();
  ASSERT_EQ(model.runOrder(), (std::vector<int>{1, 0}));
  for (int step = 0; step < 6; ++step)
    ASSERT_TRUE(model.step(step)) << model.error();
  EXPECT_EQ(
      log, (std::vector<std::string>{"m/Sink at 0.000000", "m/Src at 0.250000",
                                     "m/Sink at 0.500000", "m/Sink at 1.000000",
                                     "m/Src at 1.250000"}));
}

TEST_F(WiredModel, HostVectorsAreBounded) {
  Config big{{}, {}};
  big.discStates = 1 << 21;
  Add("Big", big);
  EXPECT_FALSE(model.compile());
  EXPECT_EQ(model.error(),
            "m/Big: the block declares 2097152 discrete states; this host "
            "gives a block at most 1048576");
  // An input of any width costs nothing until lines make it read.
  model.blocks().clear();
  Add("Wide", Config{{{1 << 21}}, {}});
  ASSERT_TRUE(model.compile()) << model.error();
  Add("Src", Config{{}, {{1 << 21}}});
  Connect(1, 0, 0, 0);
  EXPECT_FALSE(model.compile());
  EXPECT_EQ(model.error(),
            "m/Wide: input 0 has width 2097152; this host hands a block at "
            "most 1048576 elements per input");
}

// A count left DYNAMICALLY_SIZED is the width of the signal through the
// block, its first input's; a block that no signal passes through is told
// to set it.
TEST_F(WiredModel, DynamicallySizedCountsTakeTheSignalsWidth) {
  Config dynamic{{{3}}, {{2}}};
  dynamic.discStates = -1;
  simhost::Block &block = Add("Dynamic", dynamic);
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_EQ(ssGetNumDiscStates(block.record()), 3);
  EXPECT_NE(ssGetRealDiscStates(block.record()), nullptr);
  Config portless{{}, {}};
  portless.discStates = -1;
  Add("Portless", portless);
  EXPECT_FALSE(model.compile());
  EXPECT_EQ(model.error(),
            "m/Portless: the block declares discrete states DYNAMICALLY_SIZED "
            "and no signal passes through it to give their number; set it in "
            "mdlSetWorkWidths");
}

TEST_F(WiredModel, CodeGenerationServicesSayTheyAreNotAvailable) {
  Config writer{{}, {}};
  writer.writeCode = true;
  Add("Writer", writer);
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_FALSE(model.step(0));
  EXPECT_EQ(model.error(),
            "m/Writer: ssWriteRTWParamSettings: code generation is not "
            "available in this host");
}

// Blocks that answer the same sizes share one copy of the numbers: each block
// still reads its own answer, also after a second compile in which one of
// them answers differently.
TEST_F(WiredModel, EachBlockReadsItsOwnSizesResult) {
  Config two;
  two.inputs = {Port{}};
  two.outputs = {Port{}};
  two.discStates = 2;
  Config three = two;
  three.discStates = 3;
  simhost::Block &a = Add("A", two);
  simhost::Block &b = Add("B", three);
  simhost::Block &c = Add("C", two);
  EXPECT_TRUE(a.sizesResult().empty());
  ASSERT_TRUE(model.compile()) << model.error();
  for (auto [block, states] : {std::pair{&a, 2}, {&b, 3}, {&c, 2}}) {
    ASSERT_EQ(block->sizesResult().size(), std::size_t{SS_SIZES_COUNT});
    EXPECT_EQ(block->sizesResult()[SS_SIZES_NUM_DISC_STATES], states)
        << block->path();
  }
  EXPECT_EQ(a.sizesResult(), c.sizesResult());

  configs["m/C"].discStates = 5;
  ASSERT_TRUE(model.compile()) << model.error();
  EXPECT_EQ(a.sizesResult()[SS_SIZES_NUM_DISC_STATES], 2);
  EXPECT_EQ(b.sizesResult()[SS_SIZES_NUM_DISC_STATES], 3);
  EXPECT_EQ(c.sizesResult()[SS_SIZES_NUM_DISC_STATES], 5);
}

}  // namespace
