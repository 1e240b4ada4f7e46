// The run of a compiled model on the stand-in host: start, then major
// steps at t = k * h, each running the outputs and updates of the blocks
// with a sample hit, then the solver's step of the continuous states
// (forward Euler, or classic Runge-Kutta with outputs at its minor steps).
// A variable-step run takes its major steps from variable_step.cpp.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "standin/simhost/simulation.h"
#include "standin/simhost/variable_step.h"

namespace simhost {

namespace {

// A discrete time hits where (t - offset) / period is whole, within the
// rounding of t = k * h.
// The continuous states the host compiled the block with; its vectors
// hold a guard zone after them.
std::size_t States(const BlockSimulation &sim) {
  return static_cast<std::size_t>(sim.data.numContStates);
}

bool IsHit(double t, double period, double offset) {
  if (period <= 0.0) return true;  // continuous, or every step
  const double ratio = (t - offset) / period;
  if (ratio < -1e-9) return false;
  return std::fabs(ratio - std::round(ratio)) <= 1e-9 * std::max(1.0, ratio);
}

}  // namespace

void Simulation::arrangeRun() {
  std::size_t slots = 0;
  for (const BlockSimulation &sim : blocks_) slots += sim.periods.size();
  runSlots_.assign(order_.size(), RunSlots{});
  slotPeriods_.clear();
  slotOffsets_.clear();
  slotPeriods_.reserve(slots);
  slotOffsets_.reserve(slots);
  slotHits_.assign(slots, 0);
  continuousAt_.assign(order_.size(), 0);
  updatesAt_.assign(order_.size(), 0);
  withContStates_.clear();
  for (std::size_t k = 0; k < order_.size(); ++k) {
    BlockSimulation &sim = blocks_[order_[k]];
    runSlots_[k] = RunSlots{slotPeriods_.size(), sim.periods.size()};
    sim.data.sampleHits =
        sim.periods.empty() ? nullptr : slotHits_.data() + slotPeriods_.size();
    slotPeriods_.insert(slotPeriods_.end(), sim.periods.begin(),
                        sim.periods.end());
    slotOffsets_.insert(slotOffsets_.end(), sim.offsets.begin(),
                        sim.offsets.end());
    continuousAt_[k] = isContinuous(order_[k]) ? 1 : 0;
    updatesAt_[k] =
        blockAt(order_[k]).record()->stateMethods.mdlUpdate != nullptr ? 1 : 0;
    if (!sim.contStates.empty()) withContStates_.push_back(order_[k]);
  }
  integrated_.clear();
  std::size_t states = 0;
  for (int b : withContStates_)
    if (blockAt(b).record()->stateMethods.mdlDerivatives != nullptr) {
      integrated_.push_back(b);
      states += States(blocks_[b]);
    }
  stepStart_.assign(states, 0.0);
  slopeSum_.assign(states, 0.0);
  // The distinct times, told apart by their bits as the hits tell them.
  rates_.clear();
  slotRates_.assign(slots, 0);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> byPeriod;
  for (std::size_t i = 0; i < slots; ++i) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &slotPeriods_[i], sizeof bits);
    std::vector<std::uint32_t> &candidates = byPeriod[bits];
    std::uint32_t rate = static_cast<std::uint32_t>(rates_.size());
    for (std::uint32_t r : candidates)
      if (std::memcmp(&rates_[r].offset, &slotOffsets_[i], sizeof(double)) == 0)
        rate = r;
    if (rate == rates_.size()) {
      rates_.push_back(Rate{slotPeriods_[i], slotOffsets_[i]});
      candidates.push_back(rate);
    }
    slotRates_[i] = rate;
  }
  rateHits_.assign(rates_.size(), 0);
  packChecks();
}

void Simulation::markRateHits(double t) {
  for (std::size_t r = 0; r < rates_.size(); ++r)
    rateHits_[r] = IsHit(t, rates_[r].period, rates_[r].offset) ? 1 : 0;
}

bool Simulation::hasHit(std::size_t position, double t) {
  (void)t;  // the step's rates are marked
  // A variable-step run marks its hits before the major step's outputs.
  if (variable_ != nullptr) return hitThisStep(position);
  const RunSlots &slots = runSlots_[position];
  bool any = slots.count == 0;  // a block without times runs each step
  for (std::size_t i = slots.first; i < slots.first + slots.count; ++i) {
    slotHits_[i] = rateHits_[slotRates_[i]];
    any = any || slotHits_[i] != 0;
  }
  return any;
}

// The hits of this step, as the outputs saw them.
bool Simulation::hitThisStep(std::size_t position) const {
  const RunSlots &slots = runSlots_[position];
  bool any = slots.count == 0;
  for (std::size_t i = slots.first; i < slots.first + slots.count; ++i)
    any = any || slotHits_[i] != 0;
  return any;
}

bool Simulation::outputs(double t, bool minor, int majorStep) {
  if (!minor && variable_ == nullptr) markRateHits(t);
  for (std::size_t k = 0; k < order_.size(); ++k) {
    const int b = order_[k];
    BlockSimulation &sim = blocks_[b];
    sim.data.time = t;
    sim.data.minorStep = minor ? 1 : 0;
    if (!minor) sim.data.majorStep = majorStep;
    if (minor ? continuousAt_[k] == 0 : !hasHit(k, t)) continue;
    if (!minor && !sim.outputsCalled && model_.probeFirstOutputs) {
      if (!probedOutputs(b)) return false;
      continue;
    }
    sim.outputsCalled = true;
    if (!model_.methodCall(*model_.blocks()[b], SS_CALL_OUTPUTS)) return false;
  }
  return true;
}

bool Simulation::derivatives(int block) {
  Block &b = *model_.blocks()[block];
  if (blocks_[block].contStates.empty() ||
      b.record()->stateMethods.mdlDerivatives == nullptr)
    return true;
  return model_.methodCall(b, SS_CALL_DERIVATIVES);
}

double Simulation::stepTime(int step) const {
  if (variable_ != nullptr) return variable_->time();
  // A stop time that is not a multiple of the step size ends the run with
  // a shorter last step, at the stop time itself.
  const double stop = model_.settings.stopTime;
  if (stop >= 0.0 && step * stepSize_ > stop) return stop;
  return step * stepSize_;
}

long long Simulation::stepsToStopTime() const {
  const double stop = model_.settings.stopTime;
  if (stop < 0.0) return -1;
  const double steps = stop / stepSize_;
  if (!(steps < 1e18)) return std::numeric_limits<long long>::max();
  const double whole = std::round(steps);
  // A multiple of the step size, within the rounding of the division: the
  // same steps as that many and one.
  if (std::fabs(steps - whole) <= 1e-9 * std::max(1.0, steps))
    return static_cast<long long>(whole) + 1;
  return static_cast<long long>(std::floor(steps)) + 2;
}

double Simulation::stepLength(int step) const {
  const double stop = model_.settings.stopTime;
  if (stop < 0.0) return stepSize_;
  if (step + 1 >= stepsToStopTime()) return 0.0;  // the last step's
  if ((step + 1) * stepSize_ > stop) return stop - stepTime(step);
  return stepSize_;
}

bool Simulation::advance(int step) {
  const double h = stepLength(step);
  if (h <= 0.0) return true;
  const double t = model_.stepTime(step);
  const std::vector<int> &continuous = integrated_;
  if (continuous.empty()) return true;

  for (int b : continuous)
    if (!derivatives(b)) return false;
  if (model_.settings.solver == Solver::Ode1) {
    for (int b : continuous) {
      BlockSimulation &sim = blocks_[b];
      for (std::size_t i = 0; i < States(sim); ++i)
        sim.contStates[i] += h * sim.derivatives[i];
    }
    return true;
  }

  // Classic Runge-Kutta: slopes at t, twice at t + h/2, at t + h. The
  // blocks' states lie one after another in the scratch, in their order.
  std::size_t at = 0;
  for (int b : continuous) {
    const BlockSimulation &sim = blocks_[b];
    std::copy(sim.contStates.begin(), sim.contStates.begin() + States(sim),
              stepStart_.begin() + at);
    std::copy(sim.derivatives.begin(), sim.derivatives.begin() + States(sim),
              slopeSum_.begin() + at);
    at += States(sim);
  }
  const double stages[3] = {h / 2, h / 2, h};
  const double weights[3] = {2.0, 2.0, 1.0};
  for (int stage = 0; stage < 3; ++stage) {
    at = 0;
    for (int b : continuous) {
      BlockSimulation &sim = blocks_[b];
      for (std::size_t i = 0; i < States(sim); ++i)
        sim.contStates[i] =
            stepStart_[at + i] + stages[stage] * sim.derivatives[i];
      at += States(sim);
    }
    if (!outputs(t + stages[stage], true)) return false;
    at = 0;
    for (int b : continuous) {
      if (!derivatives(b)) return false;
      const BlockSimulation &sim = blocks_[b];
      for (std::size_t i = 0; i < States(sim); ++i)
        slopeSum_[at + i] += weights[stage] * sim.derivatives[i];
      at += States(sim);
    }
  }
  at = 0;
  for (int b : continuous) {
    BlockSimulation &sim = blocks_[b];
    for (std::size_t i = 0; i < States(sim); ++i)
      sim.contStates[i] = stepStart_[at + i] + h / 6.0 * slopeSum_[at + i];
    at += States(sim);
    sim.data.time = t;
    sim.data.minorStep = 0;
  }
  return true;
}

bool Simulation::start() {
  // A new run: no stop asked for yet.
  stopBlock_ = -1;
  for (BlockSimulation &sim : blocks_) sim.data.stopRequested = 0;
  for (int b : order_) {
    Block &block = blockAt(b);
    const ssStateMethods &methods = block.record()->stateMethods;
    if (methods.mdlStart != nullptr && !model_.methodCall(block, SS_CALL_START))
      return false;
    if (methods.mdlInitializeConditions == nullptr) continue;
    ssSimulationData &data = blocks_[b].data;
    data.firstInitCond = 1;
    const bool ok = model_.methodCall(block, SS_CALL_INITIALIZE_CONDITIONS);
    data.firstInitCond = 0;
    if (!ok) return false;
  }
  if (!IsVariableStep(model_.settings.solver)) return true;
  variable_ = std::make_unique<VariableStepRun>(*this);
  return variable_->setUp();
}

bool Simulation::majorStep(int step, double t,
                           const std::function<void()> &afterOutputs) {
  if (!outputs(t, false, step)) return false;
  if (afterOutputs) afterOutputs();
  for (std::size_t k = 0; k < order_.size(); ++k)
    if (updatesAt_[k] != 0 && hitThisStep(k) &&
        !model_.methodCall(blockAt(order_[k]), SS_CALL_UPDATE))
      return false;
  return true;
}

bool Simulation::step(int step, const std::function<void()> &afterOutputs) {
  if (variable_ != nullptr) {
    if (!variable_->step(step, afterOutputs)) return false;
  } else if (IsVariableStep(model_.settings.solver)) {
    Failure failure;
    failure.message = model_.name() + ": the run has not started";
    return model_.fail(std::move(failure));
  } else if (!majorStep(step, model_.stepTime(step), afterOutputs) ||
             !advance(step)) {
    return false;
  }
  noteStopRequest(step);
  return true;
}

bool Simulation::finished() const {
  return variable_ != nullptr && variable_->finished();
}

const SolverStatistics *Simulation::solverStatistics() const {
  return variable_ != nullptr ? &variable_->statistics() : nullptr;
}

}  // namespace simhost
