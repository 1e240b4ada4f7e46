// A variable-step run of a compiled model, as the platform's simulation
// loop runs one: each major step asks the blocks with a variable sample hit
// for their next one (mdlGetTimeOfNextVarHit), runs the outputs and updates
// of the blocks with a hit, and then lets the solver take one step of the
// continuous states, which ends at the next discrete or variable hit, at
// the stop time, or at a zero crossing it located; between, the solver's
// minor steps run the continuous blocks' outputs (ssIsMajorTimeStep false),
// their derivatives and their zero-crossing signals. The solver starts
// again where a block asks for it (ssSetSolverNeedsReset), its modes
// changed, or its states were changed at a major step. Internal to the
// stand-in host.
#ifndef ORVANE_STANDIN_SIMHOST_VARIABLE_STEP_H
#define ORVANE_STANDIN_SIMHOST_VARIABLE_STEP_H

#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "standin/simhost/integrator.h"
#include "standin/simhost/simulation.h"

namespace simhost {

// The platform's bound on zero crossings in a row: crossings closer in time
// than kZeroCrossingTimeTolerance times their time are consecutive, and the
// run ends at the kMaxConsecutiveZeroCrossings-th.
constexpr int kMaxConsecutiveZeroCrossings = 1000;
constexpr double kZeroCrossingTimeTolerance =
    10.0 * 128.0 * std::numeric_limits<double>::epsilon();
// A block's variable hits, or the solver's own steps, that many times in a
// row so close that, at that rate, the stop time lies past kMaxMajorSteps
// end the run.
constexpr int kMaxCloseMajorSteps = 1000;

class VariableStepRun final : public IntegratedModel {
 public:
  explicit VariableStepRun(Simulation &simulation);
  ~VariableStepRun();
  VariableStepRun(const VariableStepRun &) = delete;
  VariableStepRun &operator=(const VariableStepRun &) = delete;

  // After the blocks' start: the states, signals and hits the run follows,
  // and its solver. False with the failure recorded.
  bool setUp();
  // The major step at time(), then the solver's step to the next one.
  bool step(int step, const std::function<void()> &afterOutputs);
  bool finished() const { return finished_; }
  double time() const { return time_; }
  // The counts as they stand: the solver's are read when asked, not at
  // each step.
  const SolverStatistics &statistics() const;

  bool derivatives(double t, const double *x, double *dx) override;
  bool zeroCrossings(double t, const double *x, double *z) override;
  // The blocks' own Jacobians, each block's states a square on the
  // diagonal (block_jacobian.cpp).
  bool jacobian(double t, const double *x,
                std::vector<JacobianElement> *elements) override;

 private:
  // A block the solver's minor steps call, with its record and data found
  // once for the run rather than at each call.
  struct MinorBlock {
    int block = 0;
    Block *at = nullptr;
    ssSimulationData *data = nullptr;
  };
  // A block's part of a vector the solver sees: its states or its signals,
  // with the block's own buffers of them (states, and derivatives or
  // zero-crossing signals).
  struct Part {
    MinorBlock call;
    std::size_t first = 0;
    std::size_t count = 0;
    real_T *states = nullptr;
    const real_T *results = nullptr;
  };

  bool markHits(int step, double t);
  bool advance(double t);
  bool minorOutputs(double t);
  // A method call of a block at a minor step at t.
  bool minorCall(const MinorBlock &block, double t, int flag);
  MinorBlock minorBlock(int block);
  // The block whose state the solver could least follow, or -1.
  int leastFollowedBlock() const;
  void scatter(const double *x);
  // The blocks' states into x_: true when a major step changed them.
  bool gather();
  bool modesChanged();
  void raiseAbsTol(bool *changed);
  void chooseLinearSolver(IntegratorSettings *settings) const;
  bool countCrossing(double t);
  // The bound on the major steps (major_step_bound.cpp): a block's next
  // variable hit at next, asked at t; a step the solver ended by itself
  // from t at reached; the major step at t.
  bool boundVariableHit(int block, double t, double next);
  bool boundSolverStep(double t, double reached);
  bool boundMajorStep(double t);
  void refreshStatistics() const;
  bool fail(const std::string &text, int block = -1,
            const char *method = nullptr);

  Simulation &sim_;
  Model &model_;
  double stopTime_ = 0.0;
  double maxStep_ = 0.0;  // of a major step without states too; 0: none
  double time_ = 0.0;
  bool finished_ = false;
  bool started_ = false;
  bool hitNow_ = false;  // a discrete or variable hit at this major step

  std::vector<Part> states_;             // in run order
  std::vector<Part> crossings_;          // the blocks' zero-crossing signals
  std::vector<MinorBlock> minorBlocks_;  // outputs at minor steps, run order
  std::vector<double> x_;                // the states as the solver left them
  std::vector<double> absTol_, maxAbs_;
  double absTolFloor_ = 0.0;  // "auto": 0 when a given one holds
  std::vector<int_T> modes_;  // every block's modes at the last major step

  // The next hit of each discrete slot (by slot), its number, and each
  // block's next variable hit (by block; a block without one: none).
  std::vector<double> nextHit_;
  std::vector<long long> hitNumber_;
  std::vector<double> nextVarHit_;
  std::vector<char> varBlock_;
  // The discrete and variable slots, which minor steps see without a hit;
  // the earliest next hit, or the stop time, as the latest markHits found
  // it.
  std::vector<std::size_t> timedSlots_;
  double nextLimit_ = 0.0;

  std::unique_ptr<Integrator> integrator_;
  long long evaluations_ = 0;
  long long located_ = 0;
  int consecutive_ = 0;
  double lastCrossing_ = 0.0;
  std::vector<int> signalCrossings_;  // consecutive ones, per signal
  long long majorSteps_ = 0;
  std::vector<long long> blockHits_;  // major steps at each block's hits
  std::vector<int> closeVarHits_;     // close variable hits in a row
  int closeSolverSteps_ = 0;          // the solver's close steps in a row
  mutable SolverStatistics statistics_;
};

}  // namespace simhost

#endif
