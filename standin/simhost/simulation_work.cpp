// What the simulation keeps for a block beside its signals and vectors:
// the run's times, the counts left DYNAMICALLY_SIZED, DWork vectors and
// zero-crossing signals, the first output call's unwritten elements, a
// block's request to stop, and what the host does not honour.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "standin/simhost/simulation.h"

namespace simhost {

namespace {

// A count or width the block leaves for the host to settle.
constexpr int_T kDynamicallySized = -1;

// The width of the signal through a block: its first input's, else its
// first output's; -1 for a block without ports.
int_T SignalWidth(Block &block) {
  if (block.numInputPorts() > 0) return block.input(0).width;
  if (block.numOutputPorts() > 0) return block.output(0).width;
  return -1;
}

// The time of the run's last step: the stop time where one is set, else
// steps of h from 0; infinite for a run without a set end, and 0 while h is
// not known yet.
double FinalTime(const SimulationSettings &settings, double h) {
  if (settings.stopTime >= 0.0) return settings.stopTime;
  const int steps = settings.steps;
  if (steps < 0) return std::numeric_limits<double>::infinity();
  if (steps == 0 || h <= 0.0) return 0.0;
  return (steps - 1) * h;
}

}  // namespace

// Again whenever the settings' steps change; the step size as far as it is
// known.
void Simulation::attachRunTimes() {
  const SimulationSettings &settings = model_.settings;
  const double h = stepSettled_            ? stepSize_
                   : settings.stepSize > 0 ? settings.stepSize
                                           : 0.0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    ssSimulationData &data = blocks_[b].data;
    data.tStart = 0.0;
    data.fixedStepSize = h;
    data.tFinal = FinalTime(settings, h);
    model_.blocks()[b]->record()->sim = &data;
  }
}

// The record's counts, DYNAMICALLY_SIZED ones taken from the signal
// through the block, as the platform takes them for a block that leaves
// them so after mdlSetWorkWidths (or has none).
bool Simulation::resolveDynamicSizes(Block &block) {
  SimStruct *S = block.record();
  static const struct {
    int entry;
    const char *what;
  } kCounts[] = {{SS_SIZES_NUM_CONT_STATES, "continuous states"},
                 {SS_SIZES_NUM_DISC_STATES, "discrete states"},
                 {SS_SIZES_NUM_RWORK, "real work elements"},
                 {SS_SIZES_NUM_IWORK, "integer work elements"},
                 {SS_SIZES_NUM_PWORK, "pointer work elements"},
                 {SS_SIZES_NUM_MODES, "modes"},
                 {SS_SIZES_NUM_NONSAMPLED_ZCS, "nonsampled zero crossings"}};
  const int_T width = SignalWidth(block);
  const auto unsettled = [&](const std::string &what) {
    return fail(block, "the block declares " + what +
                           " DYNAMICALLY_SIZED and no signal passes through "
                           "it to give their number; set it in "
                           "mdlSetWorkWidths");
  };
  for (const auto &count : kCounts) {
    if (S->sizes[count.entry] != kDynamicallySized) continue;
    if (width < 0) return unsettled(count.what);
    S->sizes[count.entry] = width;
  }
  if (S->numDWork == kDynamicallySized)
    return fail(block,
                "the block declares its number of DWork vectors "
                "DYNAMICALLY_SIZED and never sets it (ssSetNumDWork in "
                "mdlSetWorkWidths)");
  for (int_T i = 0; i < S->numDWork && S->dworkRecords != nullptr; ++i) {
    ssDWorkRecord &r = S->dworkRecords[i];
    if (r.width != kDynamicallySized) continue;
    if (width < 0) return unsettled("the width of DWork " + std::to_string(i));
    r.width = width;
  }
  return true;
}

bool Simulation::allocateWork(Block &block) {
  SimStruct *S = block.record();
  BlockSimulation &sim = blocks_[block.index()];
  const int_T count =
      S->dworkRecords != nullptr ? std::max<int_T>(0, S->numDWork) : 0;
  sim.dwork.assign(static_cast<std::size_t>(count), {});
  sim.dworkPointers.assign(arena_, static_cast<std::size_t>(count), nullptr);
  for (int_T i = 0; i < count; ++i) {
    const ssDWorkRecord &r = S->dworkRecords[i];
    const std::string name = "DWork " + std::to_string(i);
    const int_T size = model_.typeSize(r.dataType);
    if (size <= 0)
      return fail(block, name + " has data type " + std::to_string(r.dataType) +
                             ", which this host does not know");
    if (r.width < 0 || r.width > kMaxBlockVectorElements)
      return fail(block, name + " has width " + std::to_string(r.width) +
                             "; this host gives a block 0 to " +
                             std::to_string(kMaxBlockVectorElements) +
                             " elements per vector");
    // In 64 bits: a 32-bit size_t could wrap.
    const uint64_t bytes = static_cast<uint64_t>(r.width) *
                           static_cast<uint64_t>(size) *
                           (r.complexSignal ? 2u : 1u);
    if (bytes > kMaxSignalBytes)
      return fail(block, name + " needs " + std::to_string(bytes) +
                             " bytes; the host allows at most " +
                             std::to_string(kMaxSignalBytes));
    if (!charge(block, bytes + kGuardBytes, name)) return false;
    // Zeroed, then the guard zone, as after every work vector.
    sim.dwork[i].assign(arena_, static_cast<std::size_t>(bytes) + kGuardBytes,
                        0);
    ArmGuard(sim.dwork[i].data() + bytes);
    sim.guards.push_back({sim.dwork[i].data() + bytes, GuardZone::DWork,
                          static_cast<int>(i), static_cast<int>(r.width)});
    sim.dworkPointers[i] = bytes == 0 ? nullptr : sim.dwork[i].data();
  }
  sim.data.dwork =
      sim.dworkPointers.empty() ? nullptr : sim.dworkPointers.data();
  const int_T zcs = S->sizes[SS_SIZES_NUM_NONSAMPLED_ZCS];
  if (zcs > kMaxBlockVectorElements)
    return fail(block, "the block declares " + std::to_string(zcs) +
                           " nonsampled zero crossings; this host gives a "
                           "block at most " +
                           std::to_string(kMaxBlockVectorElements));
  sim.nonsampledZCs.assign(arena_, static_cast<std::size_t>(std::max(0, zcs)),
                           0.0);
  sim.data.nonsampledZCs =
      sim.nonsampledZCs.empty() ? nullptr : sim.nonsampledZCs.data();
  if (!allocateJacobian(block)) return false;
  // The step size is settled by now.
  stepSettled_ = true;
  sim.data.fixedStepSize = stepSize_;
  sim.data.tFinal = FinalTime(model_.settings, stepSize_);
  return true;
}

std::vector<std::string> Simulation::notHonoured() {
  std::vector<std::string> texts;
  // ode15s takes the blocks' Jacobians where it can; where it cannot, a
  // block that offers one is told.
  if (model_.settings.solver == Solver::Ode15s) {
    std::string why;
    if (blockJacobiansUsable(&why)) return texts;
    for (std::size_t b = 0; b < blocks_.size(); ++b)
      if (!blocks_[b].jacobianPr.empty())
        texts.push_back(model_.blocks()[b]->path() +
                        ": this host does not honour its Jacobian (" + why +
                        "; ode15s forms the Jacobian by finite differences "
                        "and mdlJacobian is never called)");
  }
  // A variable-step solver honours both: it stops at the variable hits
  // and locates the crossings.
  if (IsVariableStep(model_.settings.solver)) return texts;
  for (auto &block : model_.blocks()) {
    SimStruct *S = block->record();
    std::string what;
    for (int i = 0; i < S->sampleTimes.count; ++i)
      if (S->sampleTimes.sampleTimes[i] == VARIABLE_SAMPLE_TIME) {
        what =
            "its variable sample time (the block runs at every step; "
            "mdlGetTimeOfNextVarHit is never called)";
        break;
      }
    const int_T zcs = S->sizes[SS_SIZES_NUM_NONSAMPLED_ZCS];
    if (zcs > 0 || S->optionalMethods.mdlZeroCrossings != nullptr)
      what += std::string(what.empty() ? "" : " and ") + "its " +
              std::to_string(std::max(0, zcs)) +
              (zcs == 1 ? " nonsampled zero crossing"
                        : " nonsampled zero crossings") +
              " (no crossing is located; mdlZeroCrossings is never called)";
    if (!what.empty())
      texts.push_back(block->path() + ": this host does not honour " + what);
  }
  return texts;
}

namespace {

// The pattern of an unwritten element: for the floating types a signalling
// NaN, which no arithmetic yields; for any other type bytes of 0xAB.
std::vector<unsigned char> Pattern(DTypeId type, int size) {
  std::vector<unsigned char> pattern(static_cast<std::size_t>(size), 0xAB);
  if (type == SS_DOUBLE) {
    const uint64_t bits = 0x7FF0ABABABABABABull;
    std::memcpy(pattern.data(), &bits, sizeof bits);
  } else if (type == SS_SINGLE) {
    const uint32_t bits = 0x7F8ABABAu;
    std::memcpy(pattern.data(), &bits, sizeof bits);
  }
  return pattern;
}

}  // namespace

bool Simulation::probedOutputs(int b) {
  Block &block = blockAt(b);
  BlockSimulation &sim = blocks_[b];
  struct Probe {
    int port;
    std::vector<unsigned char> pattern;
  };
  std::vector<Probe> probes;
  for (int port = 0; port < block.numOutputPorts(); ++port) {
    const ssOutputPort &out = block.output(port);
    const int size = model_.typeSize(out.dataType);
    if (out.signal == nullptr || out.width <= 0 || size <= 0) continue;
    probes.push_back({port, Pattern(out.dataType, size)});
    auto *bytes = static_cast<unsigned char *>(out.signal);
    for (int e = 0; e < out.width; ++e)
      std::memcpy(bytes + static_cast<std::size_t>(e) * size,
                  probes.back().pattern.data(), size);
  }
  const bool ok = model_.methodCall(block, SS_CALL_OUTPUTS);
  for (const Probe &probe : probes) {
    const ssOutputPort &out = block.output(probe.port);
    const std::size_t size = probe.pattern.size();
    auto *bytes = static_cast<unsigned char *>(out.signal);
    UnwrittenOutput unwritten{b, probe.port, {}};
    for (int e = 0; e < out.width; ++e) {
      unsigned char *element = bytes + static_cast<std::size_t>(e) * size;
      if (std::memcmp(element, probe.pattern.data(), size) != 0) continue;
      std::memset(element, 0, size);  // as the block left it without a probe
      unwritten.elements.push_back(e);
    }
    if (!unwritten.elements.empty()) unwritten_.push_back(std::move(unwritten));
  }
  sim.outputsCalled = true;
  return ok;
}

void Simulation::noteStopRequest(int step) {
  if (stopBlock_ >= 0) return;
  for (int b : order_)
    if (blocks_[b].data.stopRequested) {
      stopBlock_ = b;
      stopStep_ = step;
      return;
    }
}

}  // namespace simhost
