// What the stand-in host keeps for one run of a model, made by the model's
// compile: each block's output signals, states, work vectors, input
// signals and resolved sample times, and the order that direct
// feedthrough gives. Internal to the stand-in host; it reaches the model
// only through the model's own interface.
#ifndef ORVANE_STANDIN_SIMHOST_SIMULATION_H
#define ORVANE_STANDIN_SIMHOST_SIMULATION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standin/simhost/buffer_arena.h"
#include "standin/simhost/sim_host.h"

namespace simhost {

class VariableStepRun;

// The most elements of one state or work vector the host gives a block.
constexpr long long kMaxBlockVectorElements = 1LL << 20;

// The bytes of the guard zone after each output buffer, state and work
// vector: a block that writes past one writes into its guard, which the host
// checks after each of the block's calls.
constexpr std::size_t kGuardBytes = 64;

// One guarded buffer of a block: where its guard zone starts and what the
// buffer is.
struct GuardZone {
  enum Kind {
    Output,
    DiscStates,
    ContStates,
    Derivatives,
    RWork,
    IWork,
    PWork,
    Modes,
    DWork,
    JacobianPr,
    JacobianIndices
  };
  unsigned char *at = nullptr;
  Kind kind = Output;
  int port = 0;   // an output's port, a DWork vector's index
  int count = 0;  // its width, or the vector's elements
};

// Fills kGuardBytes at `at` with the guard's pattern.
void ArmGuard(unsigned char *at);

struct BlockSimulation {
  // Each output port's signal, by port; empty for a port without one.
  // The buffers lie in the simulation's arena (buffer_arena.h).
  std::vector<ArenaBuffer<unsigned char>> outputs;
  ArenaBuffer<real_T> discStates, contStates, derivatives, rwork;
  ArenaBuffer<int_T> iwork, modes;
  ArenaBuffer<void *> pwork;
  ArenaBuffer<ssInputSignal> inputs;
  // Every input's element pointers, port after port, and the zeros of the
  // inputs no line feeds: one buffer of each per block.
  ArenaBuffer<const void *> elements;
  ArenaBuffer<unsigned char> zeroInputs;
  ArenaBuffer<int_T> outputsConnected;
  // The sample times with inherited ones resolved; -1 stays for "every
  // step" when nothing drives the block.
  ArenaBuffer<double> periods, offsets;
  ssSimulationData data{};
  // Beside the above, the host's own copy of what the block was compiled
  // with: its ports from its sample times call on, its sample times after
  // it, its state and work counts from the allocation on (in data); and the
  // guard zones of its buffers. The state and work vectors above hold their
  // counts' elements and then the guard.
  ArenaBuffer<ssCompiledPort> compiledInputs, compiledOutputs;
  ArenaBuffer<real_T> compiledTimes;  // the periods, then the offsets
  std::vector<GuardZone> guards;
  bool portsCompiled = false;
  bool timesCompiled = false;
  bool vectorsCompiled = false;
  // Each DWork vector's elements, by vector, and a pointer to each; the
  // nonsampled zero-crossing signals.
  std::vector<ArenaBuffer<unsigned char>> dwork;
  ArenaBuffer<void *> dworkPointers;
  ArenaBuffer<real_T> nonsampledZCs;
  // The Jacobian the block offers: its values, then its rows and column
  // starts, each followed by a guard zone; empty for a block without one.
  std::vector<real_T> jacobianPr;
  std::vector<int_T> jacobianIndices;
  // Whether the block's first output call has run (its unwritten elements
  // are named then, when the model asks for it).
  bool outputsCalled = false;
  // A block of port-based sample times: its sample times are compiled from
  // its ports' rates, kept here once compiled (each input's period and
  // offset, then each output's).
  bool portBased = false;
  ArenaBuffer<real_T> compiledPortRates;
};

class Simulation {
 public:
  explicit Simulation(Model &model);
  ~Simulation();

  // Compile road pieces; each answers false with the failure recorded in
  // the model.
  // The block's ports as compiled, before its sample times call.
  bool compilePorts(Block &block);
  // Its sample times as declared, checked, after that call.
  bool compileTimes(Block &block);
  bool attachOutputs(Block &block);
  bool checkConnections();
  bool propagate();
  bool checkWiring();
  // The inherited times from the lines, then the step size: the one given,
  // which must divide every discrete time, else the fundamental one.
  bool resolveSampleTimes();
  // Port-based sample times (standin/simhost/port_rates.cpp): the rates a
  // block declared for its ports, checked after the call that set them;
  // in a model with lines, the rates the lines carry proposed to the ports
  // that inherit theirs, until none is left to propose; and the compiled
  // rates kept once the block's sample times are made from them.
  bool checkPortRates(Block &block, int flag);
  bool resolvePortRates();
  void keepPortRates(Block &block);
  bool allocate();
  bool sort();
  // After sort(): the run's sample time slots, hits and state lists.
  void arrangeRun();
  // For a variable-step run: a discrete rate or a maximum step size that
  // needs more than kMaxMajorSteps to the stop time is refused.
  bool boundMajorSteps();

  // After each call of a block: its guard zones whole, and its
  // declarations as compiled; what is not is the block's error (named with
  // the method), and the host puts back its guards and declarations, so
  // that later calls and every reader see the compiled interface.
  bool checkCall(Block &block, int flag);
  // An output port as compiled: false when the port has no compiled
  // signal.
  bool compiledOutput(int block, int port, ssCompiledPort *compiled,
                      const void **signal) const;
  // The run's times in every block's data from the start of the
  // compilation, so that a block's compile methods read them; the step
  // size once resolveSampleTimes() has settled it.
  void attachRunTimes();
  // DYNAMICALLY_SIZED counts and DWork widths taken from the width of the
  // signal through the block; false with the failure recorded when nothing
  // settles one. Part of allocate().
  bool resolveDynamicSizes(Block &block);
  // The block's DWork vectors and nonsampled zero-crossing signals, zeroed;
  // false with the failure recorded past the host's bounds. Part of
  // allocate().
  bool allocateWork(Block &block);
  // The storage of the Jacobian the block offers (mdlJacobian with
  // ssSetJacobianNzMax); false with the failure recorded past the host's
  // bounds. Part of allocateWork().
  bool allocateJacobian(Block &block);
  // Whether ode15s can take its Jacobian from the blocks' own: every block
  // with continuous states offers one, and no state reaches a derivative
  // through a line, which a block's Jacobian cannot tell. When not, *why
  // says what stands in the way.
  bool blockJacobiansUsable(std::string *why) const;
  // What the host does not honour of a block's declarations, one text per
  // block that declares any, in model order.
  std::vector<std::string> notHonoured();

  // Run pieces.
  bool start();
  bool step(int step, const std::function<void()> &afterOutputs);
  double stepTime(int step) const;
  long long stepsToStopTime() const;
  bool finished() const;
  const SolverStatistics *solverStatistics() const;
  // The block that asked for the run to end, in the step it asked (-1:
  // none yet).
  int stopRequestedBy() const { return stopBlock_; }
  int stopStep() const { return stopStep_; }
  const std::vector<UnwrittenOutput> &unwrittenOutputs() const {
    return unwritten_;
  }

  double stepSize() const { return stepSize_; }
  const std::vector<int> &order() const { return order_; }
  const std::vector<std::string> &unconnected() const { return unconnected_; }
  std::size_t blockCount() const { return blocks_.size(); }
  const BlockSimulation &block(std::size_t b) const { return blocks_[b]; }

 private:
  // allocate()'s work, block by block from b; b names the block at hand.
  bool allocateFrom(std::size_t &b);
  // checkCall's common case: nothing to tell or put back.
  static bool leftAsCompiled(Block &block, const BlockSimulation &sim);
  // The same once the run is arranged, from one packed span per block laid
  // out block after block in run order: the record, its guard zones, and
  // every field the block must leave as compiled with the value it holds
  // then. Never looser than leftAsCompiled: it also holds the record's
  // pointers to its ports and sample times, through which that check reads.
  std::vector<std::uint64_t> packedChecks_;
  std::vector<std::uint32_t> packedCheckAt_;  // by block
  void packChecks();
  void packCheck(int block);  // a block left unpacked keeps the old check
  bool leftAsPacked(std::uint32_t at) const;
  // checkCall past the packed span: the check of old, and the faults worded
  // and put back; out of line, so that the common case stays small.
  [[gnu::noinline]] bool checkCallWhole(Block &block, int flag);
  bool hasHit(std::size_t position, double t);
  bool hitThisStep(std::size_t position) const;
  friend class VariableStepRun;
  // majorStep is set in the blocks' data at major steps.
  bool outputs(double t, bool minor, int majorStep = 0);
  // A major step's outputs, the caller's look at them, then the updates of
  // the blocks with a hit.
  bool majorStep(int step, double t, const std::function<void()> &afterOutputs);
  // A block's first output call when the model asks which output elements
  // it leaves unwritten: the outputs filled with a pattern no computation
  // gives, the call, then every element still holding it named and zeroed.
  bool probedOutputs(int block);
  // After a step: the first block that asked for the run to end.
  void noteStopRequest(int step);
  bool derivatives(int block);
  bool advance(int step);
  // The length of a fixed step: the step size, shorter where a stop time
  // ends the run; 0 at the stop time.
  double stepLength(int step) const;
  bool isContinuous(int block) const;
  // A failure of the block's compilation the host found itself.
  bool fail(Block &block, const std::string &text,
            FailureOrigin origin = FailureOrigin::Block,
            SourcePosition at = {});
  Block &blockAt(int b) { return *model_.blocks()[b]; }

  Model &model_;
  // Before the blocks: their buffers outlive them.
  BufferArena arena_;
  std::vector<BlockSimulation> blocks_;
  std::vector<int> order_;  // blocks in the order outputs run
  // Every block's sample time slots as the run reads them at each step,
  // block after block in run order, so that a step sweeps them in one pass
  // rather than visiting each block's own vectors.
  struct RunSlots {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::vector<RunSlots> runSlots_;  // by position in order
  std::vector<double> slotPeriods_, slotOffsets_;
  std::vector<int_T> slotHits_;  // each block's sample hits point in here
  // A fixed-step run's distinct sample times, each slot's among them, and
  // whether each has a hit at this major step: a hit is worked out once per
  // time and step, whatever the blocks that share it.
  struct Rate {
    double period = 0.0;
    double offset = 0.0;
  };
  std::vector<Rate> rates_;
  std::vector<std::uint32_t> slotRates_;
  std::vector<int_T> rateHits_;
  void markRateHits(double t);
  // By position in order: whether the block runs at minor steps, and
  // whether it has an update method, as compiled.
  std::vector<unsigned char> continuousAt_;
  std::vector<unsigned char> updatesAt_;
  // The blocks with continuous states, in run order; of them, those with
  // derivatives, which the fixed-step solvers integrate, and the solvers'
  // scratch, made once with the run: the states at the step's start and the
  // weighted sum of the slopes, block after block.
  std::vector<int> withContStates_;
  std::vector<int> integrated_;
  std::vector<double> stepStart_, slopeSum_;
  std::vector<std::string> unconnected_;
  double stepSize_ = 1.0;
  // A variable-step run, from its start on.
  std::unique_ptr<VariableStepRun> variable_;
  // What the model's simulation and its blocks' parameters hold, against
  // kMaxModelBytes.
  uint64_t bytes_ = 0;
  bool charge(Block &block, uint64_t bytes, const std::string &what);
  bool chooseStepSize();
  // Every block's sample times with the inherited ones taken from the
  // lines, into each block's periods and offsets; a port-based block's
  // outputs carry their own rates.
  void resolveInheritedTimes();
  bool stepSettled_ = false;  // resolveSampleTimes() set stepSize_
  int stopBlock_ = -1;
  int stopStep_ = 0;
  std::vector<UnwrittenOutput> unwritten_;
};

}  // namespace simhost

#endif
