// The major-step loop of a variable-step run (variable_step.h): sample hits
// as a schedule of times, the blocks' variable hits, the solver's resets,
// its minor steps' method calls, the bound on consecutive zero crossings.
#include "standin/simhost/variable_step.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "standin/simhost/number_text.h"

namespace simhost {

namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// A scheduled time is reached by a major time within the rounding of the
// times' own arithmetic.
bool Reached(double t, double at) {
  return t >= at - 1e-12 * std::max(1.0, std::fabs(at));
}

// Whether a sample time slot runs at minor steps: continuous, not fixed in
// minor steps, or inherited from nothing ("every step").
bool RunsInMinorSteps(double period, double offset) {
  return (period == 0.0 && offset != FIXED_IN_MINOR_STEP_OFFSET) ||
         period == INHERITED_SAMPLE_TIME;
}

}  // namespace

// Here, where the run it owns is a complete type.
Simulation::~Simulation() = default;

VariableStepRun::VariableStepRun(Simulation &simulation)
    : sim_(simulation), model_(simulation.model_) {}

VariableStepRun::~VariableStepRun() = default;

bool VariableStepRun::fail(const std::string &text, int block,
                           const char *method) {
  Failure failure;
  failure.block = block;
  failure.method = method;
  failure.message = text;
  return model_.fail(std::move(failure));
}

bool VariableStepRun::setUp() {
  const SimulationSettings &settings = model_.settings;
  const char *name = SolverName(settings.solver);
  if (!VariableStepSolversAvailable())
    return fail(std::string(name) +
                ": this host was built without the variable-step solvers "
                "(SUNDIALS); ode1 and ode4 run everywhere");
  if (!(settings.stopTime >= 0.0))
    return fail(std::string(name) + ": a variable-step run needs a stop time");
  stopTime_ = settings.stopTime;
  maxStep_ = settings.maxStep > 0.0 ? settings.maxStep : stopTime_ / 50.0;

  const std::vector<int> &order = sim_.order_;
  std::size_t states = 0, signals = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int b = order[k];
    const BlockSimulation &block = sim_.blocks_[b];
    // The compiled counts: the state vectors hold a guard zone after them.
    const auto contStates = static_cast<std::size_t>(block.data.numContStates);
    const auto zcs = static_cast<std::size_t>(block.data.numNonsampledZCs);
    if (contStates != 0 &&
        sim_.blockAt(b).record()->stateMethods.mdlDerivatives != nullptr) {
      states_.push_back({minorBlock(b), states, contStates,
                         sim_.blocks_[b].contStates.data(),
                         block.derivatives.data()});
      states += contStates;
    }
    if (zcs != 0) {
      crossings_.push_back(
          {minorBlock(b), signals, zcs, nullptr, block.nonsampledZCs.data()});
      signals += zcs;
    }
    bool minor = block.periods.empty();  // a block without times: each step
    for (std::size_t i = 0; i < block.periods.size(); ++i)
      minor = minor || RunsInMinorSteps(block.periods[i], block.offsets[i]);
    if (minor) minorBlocks_.push_back(minorBlock(b));
  }

  // The hits: each discrete slot's first at or after the start, each
  // variable sample time's first at the start.
  const std::size_t slots = sim_.slotPeriods_.size();
  nextHit_.assign(slots, kNever);
  hitNumber_.assign(slots, 0);
  for (std::size_t i = 0; i < slots; ++i) {
    const double period = sim_.slotPeriods_[i];
    const double offset = sim_.slotOffsets_[i];
    if (!(period > 0.0)) continue;
    const long long first =
        offset >= 0.0
            ? 0
            : static_cast<long long>(std::ceil(-offset / period - 1e-9));
    hitNumber_[i] = first;
    nextHit_[i] = offset + static_cast<double>(first) * period;
  }
  for (std::size_t i = 0; i < slots; ++i) {
    const double period = sim_.slotPeriods_[i];
    if (period > 0.0 || period == VARIABLE_SAMPLE_TIME)
      timedSlots_.push_back(i);
  }
  nextVarHit_.assign(sim_.blocks_.size(), kNever);
  varBlock_.assign(sim_.blocks_.size(), 0);
  blockHits_.assign(sim_.blocks_.size(), 0);
  closeVarHits_.assign(sim_.blocks_.size(), 0);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Simulation::RunSlots &run = sim_.runSlots_[k];
    for (std::size_t i = run.first; i < run.first + run.count; ++i)
      if (sim_.slotPeriods_[i] == VARIABLE_SAMPLE_TIME) {
        varBlock_[order[k]] = 1;
        nextVarHit_[order[k]] = 0.0;
      }
  }

  x_.assign(states, 0.0);
  gather();
  const double relTol = settings.relTol;
  absTolFloor_ = settings.absTol > 0.0 ? 0.0
                 : relTol < 1e-3       ? relTol * 1e-3
                                       : 1e-6;
  absTol_.assign(states,
                 settings.absTol > 0.0 ? settings.absTol : absTolFloor_);
  maxAbs_.assign(states, 0.0);
  bool changed = false;
  raiseAbsTol(&changed);
  for (const BlockSimulation &block : sim_.blocks_)
    modes_.insert(modes_.end(), block.modes.begin(),
                  block.modes.begin() + block.data.numModes);
  signalCrossings_.assign(signals, 0);

  IntegratorSettings solver;
  solver.solver = settings.solver;
  solver.states = states;
  solver.zeroCrossings = signals;
  solver.relTol = relTol;
  solver.absTol = absTol_;
  solver.maxStep = maxStep_;
  solver.initialStep = settings.initialStep;
  if (settings.solver == Solver::Ode15s) {
    chooseLinearSolver(&solver);
    std::string why;
    solver.jacobian = states > 0 && sim_.blockJacobiansUsable(&why);
    statistics_.linearSolver = solver.upperBandwidth >= 0 ? "banded" : "dense";
    statistics_.upperBandwidth = std::max(0, solver.upperBandwidth);
    statistics_.lowerBandwidth = std::max(0, solver.lowerBandwidth);
  }
  if (states > 0) {
    integrator_ = MakeIntegrator(solver, this);
    if (integrator_ == nullptr)
      return fail(std::string(name) +
                  ": the host cannot have the memory of the solver");
  }
  time_ = 0.0;
  return true;
}

// The band of the Jacobian from the model's structure: a block's
// derivatives depend on its own states and on those of every block whose
// outputs reach its inputs, directly or through inputs with direct
// feedthrough. States lie block after block in run order; a band narrower
// than the dense matrix takes the banded solver.
void VariableStepRun::chooseLinearSolver(IntegratorSettings *settings) const {
  const std::size_t n = settings->states;
  if (states_.size() < 2) return;
  const auto &blocks = model_.blocks();
  std::vector<int> part(blocks.size(), -1);
  for (std::size_t p = 0; p < states_.size(); ++p)
    part[states_[p].call.block] = p;
  std::vector<std::vector<const Connection *>> out(blocks.size());
  for (const Connection &c : model_.connections) out[c.fromBlock].push_back(&c);
  long long upper = 0, lower = 0;
  for (const Part &from : states_) {
    std::vector<char> seen(blocks.size(), 0);
    std::vector<int> reach(1, from.call.block);
    seen[from.call.block] = 1;
    const auto depends = [&](const Part &on) {
      upper = std::max<long long>(
          upper, static_cast<long long>(from.first + from.count) - 1 -
                     static_cast<long long>(on.first));
      lower = std::max<long long>(
          lower, static_cast<long long>(on.first + on.count) - 1 -
                     static_cast<long long>(from.first));
    };
    depends(from);
    for (std::size_t i = 0; i < reach.size(); ++i)
      for (const Connection *c : out[reach[i]]) {
        if (part[c->toBlock] >= 0) depends(states_[part[c->toBlock]]);
        if (!seen[c->toBlock] &&
            blocks[c->toBlock]->input(c->toPort).directFeedThrough) {
          seen[c->toBlock] = 1;
          reach.push_back(c->toBlock);
        }
      }
  }
  if (2 * lower + upper + 1 >= static_cast<long long>(n)) return;
  settings->upperBandwidth = static_cast<int>(upper);
  settings->lowerBandwidth = static_cast<int>(lower);
}

VariableStepRun::MinorBlock VariableStepRun::minorBlock(int b) {
  return {b, &sim_.blockAt(b), &sim_.blocks_[b].data};
}

void VariableStepRun::scatter(const double *x) {
  for (const Part &part : states_)
    std::memcpy(part.states, x + part.first, part.count * sizeof(double));
}

bool VariableStepRun::gather() {
  bool changed = false;
  for (const Part &part : states_) {
    double *into = x_.data() + part.first;
    const std::size_t bytes = part.count * sizeof(double);
    if (std::memcmp(into, part.states, bytes) == 0) continue;
    std::memcpy(into, part.states, bytes);
    changed = true;
  }
  return changed;
}

bool VariableStepRun::modesChanged() {
  bool changed = false;
  std::size_t at = 0;
  for (const BlockSimulation &block : sim_.blocks_)
    for (int_T i = 0; i < block.data.numModes; ++i) {
      const int_T mode = block.modes[static_cast<std::size_t>(i)];
      changed = changed || modes_[at] != mode;
      modes_[at++] = mode;
    }
  return changed;
}

// The absolute tolerance "auto" grows with each state's largest magnitude.
void VariableStepRun::raiseAbsTol(bool *changed) {
  if (absTolFloor_ <= 0.0) return;
  const double relTol = model_.settings.relTol;
  for (std::size_t i = 0; i < x_.size(); ++i) {
    maxAbs_[i] = std::max(maxAbs_[i], std::fabs(x_[i]));
    const double tol = std::max(absTolFloor_, relTol * maxAbs_[i]);
    if (tol != absTol_[i]) {
      absTol_[i] = tol;
      *changed = true;
    }
  }
}

// Which blocks have a hit at t: continuous ones always, discrete ones on
// their schedule, variable ones at the time they named, each of which names
// its next one first, as the loop asks before the outputs; and the time
// the solver's next step may not pass.
bool VariableStepRun::markHits(int step, double t) {
  hitNow_ = false;
  double limit = stopTime_;
  const std::vector<int> &order = sim_.order_;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int b = order[k];
    const Simulation::RunSlots &run = sim_.runSlots_[k];
    const bool varHit = varBlock_[b] && Reached(t, nextVarHit_[b]);
    bool blockHit = varHit;
    for (std::size_t i = run.first; i < run.first + run.count; ++i) {
      const double period = sim_.slotPeriods_[i];
      bool hit = true;
      if (period > 0.0) {
        hit = Reached(t, nextHit_[i]);
        if (hit)
          nextHit_[i] = sim_.slotOffsets_[i] +
                        static_cast<double>(++hitNumber_[i]) * period;
        blockHit = blockHit || hit;
        limit = std::min(limit, nextHit_[i]);
      } else if (period == VARIABLE_SAMPLE_TIME) {
        hit = varHit;
      }
      sim_.slotHits_[i] = hit ? 1 : 0;
      hitNow_ =
          hitNow_ || (hit && period != 0.0 && period != INHERITED_SAMPLE_TIME);
    }
    if (blockHit) ++blockHits_[b];
    if (!varHit) {
      if (varBlock_[b]) limit = std::min(limit, nextVarHit_[b]);
      continue;
    }
    BlockSimulation &block = sim_.blocks_[b];
    block.data.time = t;
    block.data.minorStep = 0;
    block.data.majorStep = step;
    block.data.tNext = t;
    if (!model_.methodCall(sim_.blockAt(b), SS_CALL_GET_TIME_OF_NEXT_VAR_HIT))
      return false;
    const double next = block.data.tNext;
    if (!(next > t) || !std::isfinite(next))
      return fail("the time of its next variable sample hit, " +
                      NumberText(next, 17) +
                      ", is not after the current time " + NumberText(t, 17),
                  b, MethodName(SS_CALL_GET_TIME_OF_NEXT_VAR_HIT));
    if (!boundVariableHit(b, t, next)) return false;
    nextVarHit_[b] = next;
    limit = std::min(limit, next);
  }
  nextLimit_ = limit;
  return true;
}

bool VariableStepRun::step(int step,
                           const std::function<void()> &afterOutputs) {
  if (finished_) return fail(model_.name() + ": the run is at its stop time");
  const double t = time_;
  if (!boundMajorStep(t)) return false;
  if (!markHits(step, t) || !sim_.majorStep(step, t, afterOutputs))
    return false;
  if (t >= stopTime_) {
    finished_ = true;
    return true;
  }
  return advance(t);
}

bool VariableStepRun::advance(double t) {
  // What the major step did that the solver has to start again from.
  bool reset = !started_;
  for (BlockSimulation &block : sim_.blocks_) {
    reset = reset || block.data.solverNeedsReset != 0;
    block.data.solverNeedsReset = 0;
  }
  reset = modesChanged() || reset;
  reset = gather() || reset;
  // Minor steps see no discrete or variable hit.
  for (std::size_t i : timedSlots_) sim_.slotHits_[i] = 0;

  const double limit = nextLimit_;
  if (integrator_ == nullptr) {
    time_ = maxStep_ > 0.0 ? std::min(limit, t + maxStep_) : limit;
    return true;
  }

  // A step shorter than the rounding of the time is none the solver can
  // take: the time moves on, and the solver starts again there.
  if (limit - t <= 4 * std::numeric_limits<double>::epsilon() *
                       std::max(1.0, std::fabs(t))) {
    time_ = limit;
    started_ = false;
    return true;
  }
  bool tolerance = false;
  raiseAbsTol(&tolerance);
  const std::size_t failures = model_.failures().size();
  bool ok = true;
  if (reset) {
    ok = integrator_->start(t, x_.data());
    started_ = true;
  } else if (hitNow_) {
    ok = integrator_->refresh(t, x_.data());
  }
  if (ok && tolerance) ok = integrator_->setAbsTol(absTol_);
  double reached = t;
  const StepEnd end =
      ok ? integrator_->step(limit, &reached, x_.data()) : StepEnd::Failed;
  if (end == StepEnd::Failed) {
    if (model_.failures().size() > failures) return false;  // a block's
    // Told against the block whose state the solver could least follow.
    return fail(std::string(SolverName(model_.settings.solver)) +
                    " stopped at t = " + NumberText(reached, 17) + ": " +
                    integrator_->error(),
                leastFollowedBlock());
  }
  scatter(x_.data());
  time_ = reached;
  if (end == StepEnd::ZeroCrossing && !countCrossing(reached)) return false;
  if (end == StepEnd::Step && !boundSolverStep(t, reached)) return false;
  return true;
}

int VariableStepRun::leastFollowedBlock() const {
  const int state = integrator_->failedState();
  for (const Part &part : states_)
    if (state >= 0 && static_cast<std::size_t>(state) >= part.first &&
        static_cast<std::size_t>(state) < part.first + part.count)
      return part.call.block;
  return -1;
}

bool VariableStepRun::minorCall(const MinorBlock &block, double t, int flag) {
  block.data->time = t;
  block.data->minorStep = 1;
  return model_.methodCall(*block.at, flag);
}

bool VariableStepRun::minorOutputs(double t) {
  for (const MinorBlock &block : minorBlocks_)
    if (!minorCall(block, t, SS_CALL_OUTPUTS)) return false;
  return true;
}

bool VariableStepRun::derivatives(double t, const double *x, double *dx) {
  ++evaluations_;
  scatter(x);
  if (!minorOutputs(t)) return false;
  for (const Part &part : states_) {
    if (!minorCall(part.call, t, SS_CALL_DERIVATIVES)) return false;
    std::memcpy(dx + part.first, part.results, part.count * sizeof(double));
  }
  return true;
}

bool VariableStepRun::zeroCrossings(double t, const double *x, double *z) {
  scatter(x);
  if (!minorOutputs(t)) return false;
  for (const Part &part : crossings_) {
    if (!minorCall(part.call, t, SS_CALL_ZERO_CROSSINGS)) return false;
    std::memcpy(z + part.first, part.results, part.count * sizeof(double));
  }
  return true;
}

// Crossings closer together than the time tolerance are consecutive; too
// many in a row end the run with the platform's words, naming each signal
// that took part.
bool VariableStepRun::countCrossing(double t) {
  ++located_;
  const bool consecutive =
      consecutive_ > 0 && t - lastCrossing_ < kZeroCrossingTimeTolerance * t;
  if (!consecutive) {
    consecutive_ = 0;
    std::fill(signalCrossings_.begin(), signalCrossings_.end(), 0);
  }
  ++consecutive_;
  lastCrossing_ = t;
  const std::vector<int> &crossed = integrator_->crossed();
  for (std::size_t i = 0; i < signalCrossings_.size(); ++i)
    if (crossed[i] != 0) ++signalCrossings_[i];
  if (consecutive_ < kMaxConsecutiveZeroCrossings) return true;

  const std::string rule(80, '-');
  std::string text = "At time " + NumberText(t, 17) + ", simulation hits (" +
                     std::to_string(kMaxConsecutiveZeroCrossings) +
                     ") consecutive zero crossings. Consecutive zero "
                     "crossings will slow down the simulation or cause the "
                     "simulation to hang.\n" +
                     rule;
  int block = -1, most = 0;
  for (const Part &part : crossings_)
    for (std::size_t i = 0; i < part.count; ++i) {
      const int count = signalCrossings_[part.first + i];
      if (count == 0) continue;
      if (count > most) {
        most = count;
        block = part.call.block;
      }
      text +=
          "\nNumber of consecutive zero-crossings : " + std::to_string(count) +
          "\nZero-crossing signal name : nonsampled zero crossing " +
          std::to_string(i) + "\nBlock type : S-Function\nBlock path : '" +
          sim_.blockAt(part.call.block).path() + "'\n" + rule;
    }
  return fail(text, block);
}

const SolverStatistics &VariableStepRun::statistics() const {
  refreshStatistics();
  return statistics_;
}

void VariableStepRun::refreshStatistics() const {
  statistics_.steps = 0;
  statistics_.failedSteps = 0;
  statistics_.resets = 0;
  statistics_.functionEvaluations = evaluations_;
  statistics_.zeroCrossings = located_;
  if (integrator_ != nullptr) integrator_->addStatistics(&statistics_);
}

}  // namespace simhost
