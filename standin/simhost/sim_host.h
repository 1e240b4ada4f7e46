// The stand-in Simulink host: a model owns its root record and its blocks'
// records, loads modules by path and drives them through mexFunction as the
// real host does (sizes call, then method calls by flag), one road from
// compilation to terminate, recording each failure with its block.
#ifndef ORVANE_STANDIN_SIMHOST_SIM_HOST_H
#define ORVANE_STANDIN_SIMHOST_SIM_HOST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/block_record.h"
#include "standin/simhost/failure.h"
#include "standin/simhost/module.h"
#include "standin/simhost/type_registry.h"

namespace simhost {

// What the host takes from a block is bounded, so that no declaration makes
// it allocate without end; a declaration past a limit is refused as the
// block's error (or, for port counts, by the registration's result).
constexpr int kMaxPorts = 65536;        // input or output ports of a block
constexpr int kMaxSampleTimes = 65536;  // sample times of a block
constexpr std::size_t kMaxSignalBytes = std::size_t{256} << 20;  // per port
constexpr int kMaxRecordedDims = 32;  // sizes kept of a dimension registration
// The most major steps a run takes: a fixed-step run's stop time may ask for
// no more, and a variable-step run is held to as many (major_step_bound.cpp).
constexpr long long kMaxMajorSteps = 1000000000LL;
// What the simulation of a whole model may hold: output buffers, the zeros
// of unfed inputs, states and work vectors, and the blocks' dialog
// parameters; past it the block whose part does not fit ends the model.
// The parameters count first, as the blocks are added
// (Model::parameterBytes); a host that reads them from text measures them
// before it makes them.
constexpr std::uint64_t kMaxModelBytes = std::uint64_t{512} << 20;
// The refusal of a part past kMaxModelBytes: "<what> needs <bytes> bytes,
// past the host's memory budget for a whole model: <kMaxModelBytes> bytes,
// <inUse> of them in use".
std::string PastModelBudget(const std::string &what, std::uint64_t bytes,
                            std::uint64_t inUse);
// A block's error status is read up to this many bytes; a longer text is cut
// there and ends in kErrorStatusCut.
constexpr std::size_t kErrorStatusLimit = 4096;
constexpr const char *kErrorStatusCut = "... (error status cut at 4096 bytes)";
// A status in a block of host memory is read no further than that block: one
// without its terminating zero there ends in kErrorStatusUnended.
constexpr const char *kErrorStatusUnended =
    "... (error status without its terminating zero)";
// What the host reports for an exception of no known kind escaping a block.
constexpr const char *kUnknownException = "unknown exception";

// Which optional entries the host offers.
struct HostOptions {
  bool dimensionService = true;
  bool dataTypeService = true;
  bool genericService = true;
};

struct GenericServiceCall {
  int code;
  int intArg;
  bool nullPointer;
  std::vector<double> doubles;  // code 53: the double passed
  std::vector<int> ints;        // code 54: the integers passed
};

struct DimensionRegistration {
  bool output;
  int port;
  int width;
  int numDims;
  std::vector<int> dims;
};

class Model;
class Simulation;
class Block;

// The host's change of a dialog parameter while the model runs, as a user's
// tuning makes it (standin/simhost/parameter_change.cpp).
bool ChangeParameter(Block &block, int index, const mxArray *value,
                     double time);
// Whether the block declared dialog parameter index tunable; false for an
// index it does not have.
bool ParameterTunable(const Block &block, int index);

// A run-time parameter's side that the host keeps beside its record: the
// value, the sizes and the dialog parameters it comes from, and the type it
// takes a dialog parameter's value in (-1: that parameter's own).
struct RunTimeParamValue {
  std::vector<unsigned char> data;
  std::vector<int_T> dims;
  std::vector<int_T> dialogIndices;
  DTypeId requested = -1;
};

// A line from one block's output port to another block's input port, with
// where the model's text gives the line and each of its two ports (line 0
// when it gives none).
struct Connection {
  int fromBlock = 0;  // index in the model's blocks
  int fromPort = 0;
  int toBlock = 0;
  int toPort = 0;
  SourcePosition at{};      // the line as a whole
  SourcePosition fromAt{};  // its output port
  SourcePosition toAt{};    // its input port
};

// The fixed-step solvers (forward Euler, classic Runge-Kutta) and the
// variable-step ones with error control and zero-crossing location
// (Dormand-Prince 5(4) through ARKODE's explicit stepper; variable-order BDF
// through CVODE).
enum class Solver { Ode1, Ode4, Ode45, Ode15s };

// "ode1", "ode4", "ode45", "ode15s".
const char *SolverName(Solver solver);
bool IsVariableStep(Solver solver);
// Whether this host was built with the variable-step solvers (SUNDIALS);
// without them a model asking for one fails at its start.
bool VariableStepSolversAvailable();

// The platform's documented defaults, where "auto" is 0.
constexpr double kDefaultRelTol = 1e-3;

// Where the host is in a run: the phase, the step, and the block and
// method of the latest call (inCall while it is under way). A guard of the
// run in another process reads it from memory the process shares, which a
// block that crashes cannot have corrupted in a way that matters: only
// these words are read.
struct CallMark {
  volatile int phase = 0;  // a Phase
  volatile int step = -1;
  volatile int block = -1;
  volatile int flag = 0;
  volatile int inCall = 0;
};

struct SimulationSettings {
  double stepSize = 0.0;  // 0: the smallest discrete sample time, else 1
  Solver solver = Solver::Ode1;
  // The steps the run is to take, for the blocks' ssGetTFinal (the last
  // step's time); -1: a run without a set end, whose final time is
  // infinite. simulate(n) sets it.
  int steps = -1;
  // The time the run ends at; negative: none (a fixed-step run then takes
  // the steps its caller asks for). A variable-step run needs one.
  double stopTime = -1.0;
  // Variable-step only. absTol 0 is "auto": 1e-6, or relTol * 1e-3 for a
  // relative tolerance below 1e-3, each state's raised as the run goes to
  // relTol times the largest magnitude the state has had; a given one holds.
  double relTol = kDefaultRelTol;
  double absTol = 0.0;
  double maxStep = 0.0;      // 0: auto, the stop time / 50
  double initialStep = 0.0;  // 0: auto, the solver's own estimate
};

// What a variable-step run's solver did, counted over the whole run (its
// resets included).
struct SolverStatistics {
  long long steps = 0;                // steps taken
  long long failedSteps = 0;          // steps tried and refused
  long long functionEvaluations = 0;  // derivative evaluations
  long long zeroCrossings = 0;        // crossings located
  long long resets = 0;               // solver resets
  // ode15s: the direct linear solver, "dense" or "banded"; and the bands.
  std::string linearSolver;
  int upperBandwidth = 0;
  int lowerBandwidth = 0;
};

// What few blocks declare, and what the host refused in a block's sizes
// call: kept beside the block, made when first needed, so that the blocks
// of a large model without any carry none of it.
struct BlockExtras {
  std::string refused;  // what the host refused in the last sizes call
  // The DWork records the block declares, and its run-time parameters.
  std::vector<ssDWorkRecord> dwork;
  std::vector<ssParamRec> runTimeParams;
  std::vector<RunTimeParamValue> runTimeValues;
};

// Output elements a block did not write in its first output call.
struct UnwrittenOutput {
  int block = 0;  // index in the model's blocks
  int port = 0;
  std::vector<int> elements;  // ascending
};

// One block of a model: its record, its dialog parameters (persistent
// copies owned by the block) and the port records the host created. What
// the block holds in a run (signals, states, work vectors) belongs to the
// model's simulation.
class Block {
 public:
  SimStruct *record() { return &record_; }
  const std::string &path() const { return path_; }
  MexFunction entry() const { return entry_; }
  Model &model() { return *model_; }
  // The block's index in its model.
  int index() const { return index_; }

  int numInputPorts() const { return static_cast<int>(inputs_.size()); }
  int numOutputPorts() const { return static_cast<int>(outputs_.size()); }
  const ssInputPort &input(int port) const { return inputs_.at(port); }
  const ssOutputPort &output(int port) const { return outputs_.at(port); }
  ssInputPort &input(int port) { return inputs_.at(port); }
  ssOutputPort &output(int port) { return outputs_.at(port); }
  // The bytes an output port's signal holds now (its compiled width times
  // element size); empty when the port has no signal.
  std::vector<unsigned char> outputSignal(int port) const;

  // Whether the block's sample times call ran without an error.
  bool sampleTimesSet() const { return sampleTimesSet_; }

  // The 38 numbers of the last sizes call; empty before one answered them.
  const std::vector<double> &sizesResult() const;
  // Whether the host has made a sizes call to the block, also one that
  // ended in an error: its mdlInitializeSizes may have made what its
  // terminate method releases.
  bool sizesCalled() const { return sizesCalled_; }

  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;
  ~Block();

 private:
  friend class Model;
  friend bool ChangeParameter(Block &block, int index, const mxArray *value,
                              double time);
  friend bool ParameterTunable(const Block &block, int index);
  // sfunctionName is the model's copy, which outlives the block. The
  // block takes over the parameters, arrays of the current call scope,
  // only once nothing else can fail: a block that cannot be made leaves
  // them to the caller.
  Block(Model *model, int index, std::string path,
        const std::string &sfunctionName, MexFunction entry,
        std::vector<mxArray *> params);
  void releaseArrays();
  // The block's extras, made on first use (std::bad_alloc when they cannot
  // be).
  BlockExtras &extras();
  static int_T registerInputs(void *arg, int_T n);
  static int_T registerOutputs(void *arg, int_T n);

  Model *model_;
  int index_;
  std::string path_;
  MexFunction entry_;
  // A port count declared outside a sizes call, which the host refused;
  // beside what every call reads.
  std::string lateDeclaration_;
  SimStruct record_{};
  ssModelInfo info_{};
  std::vector<mxArray *> params_;
  std::vector<const mxArray *> paramSlots_;
  std::vector<uint_T> paramAttributes_;
  std::vector<ssInputPort> inputs_;
  std::vector<ssOutputPort> outputs_;
  // The sample times, then as many offsets.
  std::vector<real_T> sampleTimes_;
  // The model's copy of the numbers, which blocks of one module and like
  // parameters share; null before a sizes call answered them.
  const std::vector<double> *sizesResult_ = nullptr;
  bool inSizesCall_ = false;
  bool sizesCalled_ = false;
  bool sampleTimesSet_ = false;
  std::unique_ptr<BlockExtras> extras_;
};

class Model {
 public:
  explicit Model(std::string name, HostOptions options = {});
  ~Model();
  Model(const Model &) = delete;
  Model &operator=(const Model &) = delete;

  const std::string &name() const { return name_; }
  SimStruct *root() { return &root_; }
  // Options apply to the blocks added after they are set.
  HostOptions &options() { return options_; }

  // Loads a module once per path; the model keeps it loaded.
  Module &loadModule(const std::string &path);

  // Adds a block at path "<model>/<blockName>" running the given entry;
  // its record carries the S-function name (for a module: the file name
  // without extension). The parameters are copied; the caller keeps its
  // arrays.
  Block &addBlock(
      const std::string &blockName, MexFunction entry,
      const std::vector<const mxArray *> &params = {},
      const std::string &sfunctionName = "orvane_sfun_dexcal_protocol");
  Block &addBlock(const std::string &blockName, Module &module,
                  const std::vector<const mxArray *> &params = {});
  // The same, taking over the parameters rather than copying them: arrays
  // of the current call scope, none an element of a cell or struct, that
  // the block then holds; a model's large literals so exist once. When the
  // block cannot be added they stay the call scope's.
  Block &addBlockTakingParameters(const std::string &blockName, Module &module,
                                  std::vector<mxArray *> params);
  // The bytes the blocks' dialog parameters hold, as embedded::ArrayBytes
  // counts them: the part of the model's memory budget (kMaxModelBytes)
  // that a compile's simulation counts on from.
  std::uint64_t parameterBytes() const { return parameterBytes_; }
  std::vector<std::unique_ptr<Block>> &blocks() { return blocks_; }

  // The road of a run, the host's one way to compile and run a model:
  // compile (sizes; the widths and data types the lines carry, or for a
  // model without lines the proposed dimensions of each input, block by
  // block; the wiring checks; sample times; work widths; the simulation's
  // signals, states and work vectors; the order direct feedthrough gives),
  // start (mdlStart, mdlInitializeConditions), major steps at
  // t = k * stepSize (outputs and updates of the blocks with a sample hit,
  // then the solver's step of the continuous states), terminate. Each
  // answers false when a failure ended it, with failures() telling. Under a
  // variable-step solver the major steps are where the solver's steps end,
  // at every discrete and variable sample hit, at each zero crossing it
  // locates and at the stop time; step(k) runs the k-th of them until
  // finished().
  std::vector<Connection> connections;
  SimulationSettings settings;
  // Told the number of blocks done after each block's sample times, and
  // before each block's terminate.
  std::function<void(std::size_t blocksDone)> compileProgress;
  std::function<void(std::size_t blocksDone)> terminateProgress;
  bool compile();
  bool start();
  // afterOutputs runs once the step's major outputs are set, before the
  // updates and the solver change what they show.
  bool step(int step, const std::function<void()> &afterOutputs = {});
  // Every block whose sizes call ran, also after a failure and also when
  // that call itself failed (it may have made what its terminate method
  // releases); a failing terminate does not stop the others.
  bool terminate();
  // start, the steps, then terminate, also after a failure.
  bool simulate(int steps);

  // The names of the road before it was the only one.
  bool compileModel() { return compile(); }
  bool startModel() { return start(); }
  bool stepModel(int k, const std::function<void()> &afterOutputs = {}) {
    return step(k, afterOutputs);
  }

  // Where the road is, written before and after each host call when set.
  CallMark *callMark = nullptr;

  // What the last compile made: null before one.
  const Simulation *simulation() const { return simulation_.get(); }
  // After compile: the step size in use and the inputs that no line feeds
  // in a model with connections ("<path> input <n>").
  double stepSize() const;
  std::vector<std::string> unconnectedInputs() const;
  // A block's sample times as the run uses them: inherited ones taken from
  // the lines that feed the block (still -1 where nothing drives it).
  std::vector<std::pair<double, double>> resolvedSampleTimes(int block) const;
  // The blocks' indices in the order their outputs run.
  std::vector<int> runOrder() const;
  // An output port as the last compile compiled it: its width and type,
  // and the host's buffer (null where it made none). False for a port the
  // compile did not settle. Readers of a run read this, never the block's
  // record, which the block may change.
  bool compiledOutput(int block, int port, ssCompiledPort *compiled,
                      const void **signal) const;
  // The time of a step; of a variable-step run, the time of the latest
  // major step run.
  double stepTime(int step) const;
  // After compile, for a fixed-step run with a stop time: the steps that
  // reach it, t = k * stepSize up to the stop time, and a last shorter
  // step to the stop time itself when it is not a multiple of the step
  // size. -1 without a stop time.
  long long stepsToStopTime() const;
  // A variable-step run: whether its major step at the stop time has run,
  // and the statistics of its solver so far (null for a fixed-step run).
  bool finished() const;
  const SolverStatistics *solverStatistics() const;

  // One host call to the block, as the road makes them; for tests that
  // drive a block's methods one by one. Each answers true when the call
  // ended without an error, else records the failure.
  bool sizesCall(Block &block);
  bool methodCall(Block &block, int flag, int portIndex = 0);
  bool portDimensionsCall(Block &block, int port, const DimsInfo_T &dims,
                          bool output = false);
  // The host's proposal of a rate to a port of port-based sample times
  // that inherits its rate (mdlSetInputPortSampleTime, or the output's).
  bool portSampleTimeCall(Block &block, int port, double period, double offset,
                          bool output = false);
  // Runs code as a method of the block inside one host call.
  bool blockCall(Block &block, const std::function<void(SimStruct *)> &code);

  // Changes the block's dialog parameters during a run, as the platform
  // does between steps: the new values (copied; as many as the block has,
  // a non-tunable one unchanged) replace the old, mdlCheckParameters checks
  // them (its refusal restores the old values), mdlProcessParameters
  // processes them, then each run-time parameter that is a dialog
  // parameter's value takes the new value. Each method only where the block
  // has it. False with the failure recorded when anything refuses.
  bool changeParameters(Block &block,
                        const std::vector<const mxArray *> &params);

  // After a step: the block that asked for the run to end (ssSetStopRequested)
  // and in which step; -1 when none has. The road takes no step after it
  // (simulate stops; a caller of step stops as the runner does).
  int stopRequestedBy() const;
  int stopStep() const;

  // When set before compile, each block's first output call shows which
  // output elements the block leaves unwritten (for a check of the run);
  // every result stays as without it, a written element of the pattern's
  // own bits in an integer or custom type aside (it is named and zeroed).
  bool probeFirstOutputs = false;
  const std::vector<UnwrittenOutput> &unwrittenOutputs() const;
  // After compile: per block, what of its declarations the host does not
  // honour (a variable sample time, nonsampled zero crossings), once each.
  std::vector<std::string> notHonoured() const;

  // The failures since the last compile (or clearError), in order: a
  // block's error status or an exception escaping its call ("Out of
  // memory" for std::bad_alloc, else its what() text or kUnknownException),
  // and what the host itself refused.
  const std::vector<Failure> &failures() const { return failures_; }
  // Records a failure of the phase at hand; answers false.
  bool fail(Failure failure);
  // Gives the latest failure the position in the model's text that it
  // concerns, when it has none (a block's refusal of what a line proposed).
  void placeLastFailure(SourcePosition at);
  // The latest failure as one line, "<path>: <message>" (for the model
  // itself, its message alone); empty without one. For test messages.
  std::string error() const;
  void clearError() { failures_.clear(); }
  // The phase that failures are recorded in.
  Phase phase() const { return phase_; }

  // The data types the blocks see: built-in and registered.
  TypeRegistry &types() { return types_; }
  const TypeRegistry &types() const { return types_; }
  int typeSize(DTypeId id) const { return types_.size(id); }
  std::string typeName(DTypeId id) const { return types_.name(id); }

  // What the optional entries were given, kept while recordServiceCalls is
  // set: a host that never reads them (the model runner) turns it off, so
  // that a large model does not keep a record of every call.
  bool recordServiceCalls = true;
  std::vector<GenericServiceCall> genericCalls;
  std::vector<DimensionRegistration> dimensionRegistrations;

 private:
  friend class Block;
  void installHostEntries(SimStruct *record);
  // The entries for DWork and run-time parameters.
  void installDataEntries(SimStruct *record);
  // The dialog parameter's value, converted, as run-time parameter index's;
  // false, leaving it as it was, when it cannot be.
  static bool takeDialogValue(Block &block, int_T index);
  // One call into a block: call(context) in the embedded services' call
  // scope, the block's record the owner of what it makes persistent; a
  // call that ends well costs no allocation and no text.
  bool hostCall(Block &block, int flag, void (*call)(void *context),
                void *context);
  bool hostCall(Block &block, int flag, const std::function<void()> &call);
  // What ended a call: its failure recorded with the block's error status
  // or the text that ended it (callEnded_; empty: none), the call's memory
  // reclaimed.
  bool callFailed(Block &block, int flag);
  // The method call of methodCall, on the model's argument arrays.
  static void runMethod(void *model);
  // The block's sample times call, then its output signals.
  bool sampleTimesCall(Block &block);
  // A block of port-based sample times: its sample times made from its
  // ports' rates, then its sample times call.
  bool portRatesCall(Block &block);
  void makeMethodArgs();
  void releaseMethodArgs();
  Block &addOwningBlock(const std::string &blockName, MexFunction entry,
                        std::vector<mxArray *> params,
                        const std::string &sfunctionName);
  bool compileBlockByBlock();
  bool compileWired();

  std::string name_;
  HostOptions options_;
  SimStruct root_{};
  std::vector<std::unique_ptr<Module>> modules_;
  // The S-function names of the blocks, once each (a model's blocks mostly
  // share a few); they outlive the blocks.
  std::set<std::string> sfunctionNames_;
  // The sizes calls' results, once each by their bits: a large model's
  // blocks answer a few distinct ones.
  struct BitwiseLess {
    bool operator()(const std::vector<double> &a,
                    const std::vector<double> &b) const;
  };
  std::set<std::vector<double>, BitwiseLess> sizesResults_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::uint64_t parameterBytes_ = 0;
  mxArray *methodArgs_[4] = {};  // persistent: three empty arrays, the flag
  double *flagValue_ = nullptr;  // the flag array's element
  Block *callee_ = nullptr;      // the block of the method call at hand
  std::string callEnded_;        // what ended the latest call, if anything
  std::vector<Failure> failures_;
  Phase phase_ = Phase::Compile;
  TypeRegistry types_;
  std::unique_ptr<Simulation> simulation_;
  std::vector<std::string> notHonoured_;
};

}  // namespace simhost

#endif
