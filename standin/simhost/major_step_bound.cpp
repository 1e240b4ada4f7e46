// The bound on a variable-step run's major steps (kMaxMajorSteps). What the
// model fixes before the run is refused at compile time: a discrete rate
// with more hits up to the stop time than the bound, and a maximum step
// size that needs more steps. What only the run shows ends it there: a
// block whose variable hits come so close, many times in a row, that at
// that rate the stop time lies past the bound; and, whatever the cause, the
// major step past the bound, told against the block whose hits made most of
// them. The solver's own steps, coming so close in a row, end it likewise.
#include <algorithm>
#include <cmath>
#include <string>

#include "standin/simhost/number_text.h"
#include "standin/simhost/variable_step.h"

namespace simhost {

namespace {

const std::string kBoundText = std::to_string(kMaxMajorSteps);

}  // namespace

bool Simulation::boundMajorSteps() {
  const SimulationSettings &settings = model_.settings;
  const double stop = settings.stopTime;
  if (!IsVariableStep(settings.solver) || !(stop >= 0.0)) return true;
  const auto past = static_cast<double>(kMaxMajorSteps);
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const BlockSimulation &sim = blocks_[b];
    for (std::size_t i = 0; i < sim.periods.size(); ++i) {
      const double period = sim.periods[i], offset = sim.offsets[i];
      if (!(period > 0.0) || !std::isfinite(period)) continue;
      // Hits at offset + k * period from the first at or after 0.
      const double first = offset >= 0.0
                               ? offset
                               : offset + std::ceil(-offset / period) * period;
      if (!(first <= stop)) continue;
      // A hit that the quotient's last bits put a hair before the stop
      // time is one: x87's wider quotient must count as SSE's does.
      const double ratio = (stop - first) / period;
      const double hits =
          std::floor(ratio + std::min(1e-12 * ratio, 0.5)) + 1.0;
      if (hits <= past) continue;
      return fail(blockAt(static_cast<int>(b)),
                  "its sample time (period " + NumberText(period, 15) +
                      ", offset " + NumberText(offset, 15) + ") hits " +
                      NumberText(hits, 15) + " times up to the stop time " +
                      NumberText(stop, 15) +
                      ", more major steps than a variable-step run takes: "
                      "at most " +
                      kBoundText);
    }
  }
  const double maxStep = settings.maxStep;
  if (maxStep > 0.0 && stop / maxStep > past) {
    Failure failure;
    failure.message = "the maximum step size " + NumberText(maxStep, 15) +
                      " takes more than " + kBoundText +
                      " major steps to the stop time " + NumberText(stop, 15) +
                      ", more than a variable-step run takes";
    return model_.fail(std::move(failure));
  }
  return true;
}

bool VariableStepRun::boundVariableHit(int b, double t, double next) {
  // At this gap the rest of the run needs more major steps than the bound.
  const double close = (stopTime_ - t) / static_cast<double>(kMaxMajorSteps);
  if (!(next - t < close)) {
    closeVarHits_[b] = 0;
    return true;
  }
  if (++closeVarHits_[b] < kMaxCloseMajorSteps) return true;
  return fail("at time " + NumberText(t, 15) +
                  ", its variable sample hits came " +
                  std::to_string(kMaxCloseMajorSteps) +
                  " times in a row closer than " + NumberText(close, 15) +
                  " apart (the last " + NumberText(next - t, 15) +
                  "): at that rate the run takes more than " + kBoundText +
                  " major steps to its stop time " + NumberText(stopTime_, 15),
              b, MethodName(SS_CALL_GET_TIME_OF_NEXT_VAR_HIT));
}

// A step that no longer moves the time on (a solution running away, whose
// step falls below the rounding of the time) is one of these too.
bool VariableStepRun::boundSolverStep(double t, double reached) {
  const double close = (stopTime_ - t) / static_cast<double>(kMaxMajorSteps);
  if (!(reached - t < close)) {
    closeSolverSteps_ = 0;
    return true;
  }
  if (++closeSolverSteps_ < kMaxCloseMajorSteps) return true;
  // Told against the block whose state the solver could least follow.
  const int block = leastFollowedBlock();
  return fail(std::string(SolverName(model_.settings.solver)) +
                  " stopped at t = " + NumberText(reached, 15) +
                  ": its steps came " + std::to_string(kMaxCloseMajorSteps) +
                  " times in a row shorter than " + NumberText(close, 15) +
                  " (the last " + NumberText(reached - t, 15) +
                  "): at that rate the run takes more than " + kBoundText +
                  " major steps to its stop time " + NumberText(stopTime_, 15),
              block);
}

bool VariableStepRun::boundMajorStep(double t) {
  if (++majorSteps_ <= kMaxMajorSteps) return true;
  int block = -1;
  long long most = 0;
  for (std::size_t b = 0; b < blockHits_.size(); ++b)
    if (blockHits_[b] > most) {
      most = blockHits_[b];
      block = static_cast<int>(b);
    }
  std::string text = "the run took " + kBoundText +
                     " major steps without reaching its stop time " +
                     NumberText(stopTime_, 15) +
                     " (at t = " + NumberText(t, 15) + ")";
  // The solver's own steps, when no block's hits made most of them.
  const long long solver = kMaxMajorSteps - located_ - most;
  if (block >= 0 && most >= solver && most >= located_) {
    text += "; " + std::to_string(most) + " of them at this block's hits";
  } else if (located_ >= solver) {
    block = -1;
    text += "; " + std::to_string(located_) + " of them at zero crossings";
  } else {
    block = -1;
    text += "; " + std::to_string(solver) + " of them the solver's steps";
  }
  return fail(text, block);
}

}  // namespace simhost
