// The run of a compiled model on the stand-in host: start, then major
// steps at t = k * h, each running the outputs and updates of the blocks
// with a sample hit, then the solver's step of the continuous states
// (forward Euler, or classic Runge-Kutta with outputs at its minor steps).
#include <cmath>

#include "standin/simhost/wired_simulation.h"

namespace simhost {

namespace {

// A discrete time hits where (t - offset) / period is whole, within the
// rounding of t = k * h.
bool IsHit(double t, double period, double offset) {
  if (period <= 0.0) return true;  // continuous, or every step
  const double ratio = (t - offset) / period;
  if (ratio < -1e-9) return false;
  return std::fabs(ratio - std::round(ratio)) <= 1e-9 * std::max(1.0, ratio);
}

}  // namespace

void WiredSimulation::arrangeRun() {
  std::size_t slots = 0;
  for (const BlockSimulation &sim : blocks) slots += sim.periods.size();
  runSlots.assign(order.size(), RunSlots{});
  slotPeriods.clear();
  slotOffsets.clear();
  slotPeriods.reserve(slots);
  slotOffsets.reserve(slots);
  slotHits.assign(slots, 0);
  withContStates.clear();
  for (std::size_t k = 0; k < order.size(); ++k) {
    BlockSimulation &sim = blocks[order[k]];
    runSlots[k] = RunSlots{slotPeriods.size(), sim.periods.size()};
    sim.data.sampleHits =
        sim.periods.empty() ? nullptr : slotHits.data() + slotPeriods.size();
    slotPeriods.insert(slotPeriods.end(), sim.periods.begin(),
                       sim.periods.end());
    slotOffsets.insert(slotOffsets.end(), sim.offsets.begin(),
                       sim.offsets.end());
    if (!sim.contStates.empty()) withContStates.push_back(order[k]);
  }
}

bool WiredSimulation::hasHit(std::size_t position, double t) {
  const RunSlots &slots = runSlots[position];
  bool any = slots.count == 0;  // a block without times runs each step
  for (std::size_t i = slots.first; i < slots.first + slots.count; ++i) {
    slotHits[i] = IsHit(t, slotPeriods[i], slotOffsets[i]) ? 1 : 0;
    any = any || slotHits[i] != 0;
  }
  return any;
}

// The hits of this step, as the outputs saw them.
bool WiredSimulation::hitThisStep(std::size_t position) const {
  const RunSlots &slots = runSlots[position];
  bool any = slots.count == 0;
  for (std::size_t i = slots.first; i < slots.first + slots.count; ++i)
    any = any || slotHits[i] != 0;
  return any;
}

bool WiredSimulation::outputs(double t, bool minor, int majorStep) {
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int b = order[k];
    BlockSimulation &sim = blocks[b];
    sim.data.time = t;
    sim.data.minorStep = minor ? 1 : 0;
    if (!minor) sim.data.majorStep = majorStep;
    if (minor ? !isContinuous(b) : !hasHit(k, t)) continue;
    if (!model.methodCall(*model.blocks_[b], SS_CALL_OUTPUTS)) return false;
  }
  return true;
}

bool WiredSimulation::derivatives(int block) {
  Block &b = *model.blocks_[block];
  if (blocks[block].contStates.empty() ||
      b.record()->stateMethods.mdlDerivatives == nullptr)
    return true;
  return model.methodCall(b, SS_CALL_DERIVATIVES);
}

bool WiredSimulation::advance(int step) {
  const double h = stepSize;
  const double t = model.stepTime(step);
  std::vector<int> continuous;
  for (int b : withContStates)
    if (model.blocks_[b]->record()->stateMethods.mdlDerivatives != nullptr)
      continuous.push_back(b);
  if (continuous.empty()) return true;

  for (int b : continuous)
    if (!derivatives(b)) return false;
  if (model.settings.solver == Solver::Ode1) {
    for (int b : continuous) {
      BlockSimulation &sim = blocks[b];
      for (std::size_t i = 0; i < sim.contStates.size(); ++i)
        sim.contStates[i] += h * sim.derivatives[i];
    }
    return true;
  }

  // Classic Runge-Kutta: slopes at t, twice at t + h/2, at t + h.
  std::vector<std::vector<double>> start, sum;
  for (int b : continuous) {
    start.push_back(blocks[b].contStates);
    sum.push_back(blocks[b].derivatives);
  }
  const double stages[3] = {h / 2, h / 2, h};
  const double weights[3] = {2.0, 2.0, 1.0};
  for (int stage = 0; stage < 3; ++stage) {
    for (std::size_t k = 0; k < continuous.size(); ++k) {
      BlockSimulation &sim = blocks[continuous[k]];
      for (std::size_t i = 0; i < sim.contStates.size(); ++i)
        sim.contStates[i] = start[k][i] + stages[stage] * sim.derivatives[i];
    }
    if (!outputs(t + stages[stage], true)) return false;
    for (std::size_t k = 0; k < continuous.size(); ++k) {
      if (!derivatives(continuous[k])) return false;
      const BlockSimulation &sim = blocks[continuous[k]];
      for (std::size_t i = 0; i < sim.derivatives.size(); ++i)
        sum[k][i] += weights[stage] * sim.derivatives[i];
    }
  }
  for (std::size_t k = 0; k < continuous.size(); ++k) {
    BlockSimulation &sim = blocks[continuous[k]];
    for (std::size_t i = 0; i < sim.contStates.size(); ++i)
      sim.contStates[i] = start[k][i] + h / 6.0 * sum[k][i];
    sim.data.time = t;
    sim.data.minorStep = 0;
  }
  return true;
}

// The run belongs to the blocks compileModel compiled.
bool Model::startModel() {
  if (simulation_ == nullptr) return true;
  if (simulation_->blocks.size() != blocks_.size()) {
    error_ = name_ + ": the model changed since it was compiled";
    return false;
  }
  for (int b : simulation_->order) {
    Block &block = *blocks_[b];
    const ssStateMethods &methods = block.record()->stateMethods;
    if (methods.mdlStart != nullptr && !methodCall(block, SS_CALL_START))
      return false;
    if (methods.mdlInitializeConditions != nullptr &&
        !methodCall(block, SS_CALL_INITIALIZE_CONDITIONS))
      return false;
  }
  return true;
}

bool Model::stepModel(int step, const std::function<void()> &afterOutputs) {
  if (simulation_ == nullptr || simulation_->blocks.size() != blocks_.size()) {
    error_ = name_ + ": the model is not compiled as it stands";
    return false;
  }
  WiredSimulation &sim = *simulation_;
  const double t = stepTime(step);
  if (!sim.outputs(t, false, step)) return false;
  if (afterOutputs) afterOutputs();
  for (std::size_t k = 0; k < sim.order.size(); ++k) {
    Block &block = *blocks_[sim.order[k]];
    if (sim.hitThisStep(k) &&
        block.record()->stateMethods.mdlUpdate != nullptr &&
        !methodCall(block, SS_CALL_UPDATE))
      return false;
  }
  return sim.advance(step);
}

}  // namespace simhost
