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

bool WiredSimulation::hasHit(int block, double t) {
  BlockSimulation &sim = blocks[block];
  bool any = sim.periods.empty();  // a block without times runs each step
  for (std::size_t slot = 0; slot < sim.periods.size(); ++slot) {
    sim.hits[slot] = IsHit(t, sim.periods[slot], sim.offsets[slot]) ? 1 : 0;
    any = any || sim.hits[slot] != 0;
  }
  return any;
}

bool WiredSimulation::outputs(double t, bool minor) {
  for (int b : order) {
    BlockSimulation &sim = blocks[b];
    sim.data.time = t;
    sim.data.minorStep = minor ? 1 : 0;
    if (minor ? !isContinuous(b) : !hasHit(b, t)) continue;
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
  for (int b : order)
    if (!blocks[b].contStates.empty() &&
        model.blocks_[b]->record()->stateMethods.mdlDerivatives != nullptr)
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
  for (BlockSimulation &block : sim.blocks) block.data.majorStep = step;
  if (!sim.outputs(t, false)) return false;
  if (afterOutputs) afterOutputs();
  for (int b : sim.order) {
    Block &block = *blocks_[b];
    // The hits of this step, as the outputs saw them.
    bool hit = sim.blocks[b].periods.empty();
    for (int_T h : sim.blocks[b].hits) hit = hit || h != 0;
    if (hit && block.record()->stateMethods.mdlUpdate != nullptr &&
        !methodCall(block, SS_CALL_UPDATE))
      return false;
  }
  return sim.advance(step);
}

}  // namespace simhost
