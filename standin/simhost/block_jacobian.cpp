// The Jacobians blocks offer (mdlJacobian): each block's storage in
// compressed columns, when ode15s can build the run's Jacobian from them,
// and that building at the solver's request. A block's Jacobian is of its
// derivatives and outputs by its states and inputs; of it the run takes the
// square of the derivatives by the states. That square is the whole of the
// block's part of the run's Jacobian only when no state reaches a
// derivative through a line (the path through the block's inputs is what
// the square leaves out), so the blocks' Jacobians are taken only then.
#include <algorithm>
#include <cstdint>
#include <string>

#include "standin/simhost/variable_step.h"

namespace simhost {

namespace {

int_T Elements(const ArenaBuffer<ssCompiledPort> &ports) {
  long long sum = 0;
  for (const ssCompiledPort &port : ports) sum += std::max(0, port.width);
  return static_cast<int_T>(std::min<long long>(sum, kMaxBlockVectorElements));
}

constexpr std::size_t kGuardReals = kGuardBytes / sizeof(real_T);
constexpr std::size_t kGuardInts = kGuardBytes / sizeof(int_T);

}  // namespace

bool Simulation::allocateJacobian(Block &block) {
  SimStruct *S = block.record();
  BlockSimulation &sim = blocks_[block.index()];
  ssSimulationData &data = sim.data;
  sim.jacobianPr.clear();
  sim.jacobianIndices.clear();
  data.jacobianPr = nullptr;
  data.jacobianIndices = nullptr;
  data.jacobianNzMax = 0;
  data.jacobianColumns = 0;
  const int_T declared = S->jacobianNzMax;
  if (S->mdlJacobian == nullptr || declared == 0) return true;
  // Sized before the state vectors, from the same count.
  const long long states = std::min<long long>(
      std::max(0, S->sizes[SS_SIZES_NUM_CONT_STATES]), kMaxBlockVectorElements);
  const long long rows = states + Elements(sim.compiledOutputs);
  const long long columns = states + Elements(sim.compiledInputs);
  const long long every = rows * columns;
  if (declared < -1 || declared > every)
    return fail(block, "the block declares " + std::to_string(declared) +
                           " nonzero elements of its Jacobian "
                           "(ssSetJacobianNzMax); its " +
                           std::to_string(rows) + " by " +
                           std::to_string(columns) + " Jacobian has 0 to " +
                           std::to_string(every) + ", or -1 for every one");
  const long long nzMax = declared == -1 ? every : declared;
  if (nzMax > kMaxBlockVectorElements)
    return fail(block, "its Jacobian has " + std::to_string(nzMax) +
                           " elements; this host gives a block at most " +
                           std::to_string(kMaxBlockVectorElements));
  const auto n = static_cast<std::size_t>(nzMax);
  const auto starts = static_cast<std::size_t>(columns) + 1;
  const uint64_t bytes = n * sizeof(real_T) + (n + starts) * sizeof(int_T);
  if (!charge(block, bytes + 2 * kGuardBytes, "its Jacobian")) return false;
  sim.jacobianPr.assign(n + kGuardReals, 0.0);
  sim.jacobianIndices.assign(n + starts + kGuardInts, 0);
  int_T *ir = sim.jacobianIndices.data();
  int_T *jc = ir + n;
  // Every element: the rows and column starts of the full matrix.
  if (declared == -1)
    for (std::size_t k = 0; k < n; ++k)
      ir[k] = static_cast<int_T>(k % static_cast<std::size_t>(rows));
  for (std::size_t j = 0; j < starts; ++j)
    jc[j] = declared == -1 ? static_cast<int_T>(j * rows) : 0;
  auto *prGuard = reinterpret_cast<unsigned char *>(sim.jacobianPr.data() + n);
  auto *indexGuard = reinterpret_cast<unsigned char *>(jc + starts);
  ArmGuard(prGuard);
  ArmGuard(indexGuard);
  sim.guards.push_back(
      {prGuard, GuardZone::JacobianPr, 0, static_cast<int>(n)});
  sim.guards.push_back({indexGuard, GuardZone::JacobianIndices, 0,
                        static_cast<int>(n + starts)});
  data.jacobianPr = sim.jacobianPr.data();
  data.jacobianIndices = ir;
  data.jacobianNzMax = static_cast<int_T>(n);
  data.jacobianColumns = static_cast<int_T>(columns);
  return true;
}

bool Simulation::blockJacobiansUsable(std::string *why) const {
  const auto &blocks = model_.blocks();
  std::vector<char> withStates(blocks.size(), 0);
  bool any = false;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const SimStruct *S = blocks[b]->record();
    if (blocks_[b].data.numContStates <= 0 ||
        S->stateMethods.mdlDerivatives == nullptr)
      continue;
    if (blocks_[b].jacobianPr.empty()) {
      *why = blocks[b]->path() + " has continuous states and offers none";
      return false;
    }
    withStates[b] = 1;
    any = true;
  }
  if (!any) {
    *why = "no block has continuous states";
    return false;
  }
  // From each block's states along the lines, on through the blocks whose
  // outputs follow their inputs, to any block with states.
  for (std::size_t from = 0; from < blocks.size(); ++from) {
    if (!withStates[from]) continue;
    std::vector<char> seen(blocks.size(), 0);
    std::vector<std::size_t> reach(1, from);
    seen[from] = 1;
    for (std::size_t i = 0; i < reach.size(); ++i)
      for (const Connection &c : model_.connections) {
        if (static_cast<std::size_t>(c.fromBlock) != reach[i]) continue;
        const auto to = static_cast<std::size_t>(c.toBlock);
        if (withStates[to]) {
          *why = "the states of " + blocks[from]->path() +
                 " reach the derivatives of " + blocks[to]->path() +
                 " through a line";
          return false;
        }
        if (!seen[to] && blocks[to]->input(c.toPort).directFeedThrough) {
          seen[to] = 1;
          reach.push_back(to);
        }
      }
  }
  return true;
}

bool VariableStepRun::jacobian(double t, const double *x,
                               std::vector<JacobianElement> *elements) {
  elements->clear();
  scatter(x);
  if (!minorOutputs(t)) return false;
  for (const Part &part : states_) {
    if (!minorCall(part.call, t, SS_CALL_JACOBIAN)) return false;
    const BlockSimulation &block = sim_.blocks_[part.call.block];
    const ssSimulationData &data = block.data;
    const auto nzMax = static_cast<std::size_t>(data.jacobianNzMax);
    const real_T *pr = data.jacobianPr;
    const int_T *ir = data.jacobianIndices;
    const int_T *jc = ir + nzMax;
    const long long rows =
        static_cast<long long>(part.count) + Elements(block.compiledOutputs);
    // The columns of the states, as compressed columns have them: starts
    // from 0 that never fall and stay within the elements, rows within
    // the matrix.
    int_T previous = 0;
    for (std::size_t j = 0; j <= part.count; ++j) {
      if (jc[j] < previous || static_cast<std::size_t>(jc[j]) > nzMax ||
          (j == 0 && jc[0] != 0))
        return fail("its Jacobian's column " + std::to_string(j) +
                        " starts at " + std::to_string(jc[j]) +
                        ", outside the elements 0 to " + std::to_string(nzMax) +
                        " it may use in order",
                    part.call.block, MethodName(SS_CALL_JACOBIAN));
      previous = jc[j];
    }
    for (std::size_t j = 0; j < part.count; ++j)
      for (int_T k = jc[j]; k < jc[j + 1]; ++k) {
        if (ir[k] < 0 || ir[k] >= rows)
          return fail("its Jacobian's element " + std::to_string(k) +
                          " is in row " + std::to_string(ir[k]) +
                          ", outside its " + std::to_string(rows) + " rows",
                      part.call.block, MethodName(SS_CALL_JACOBIAN));
        const auto row = static_cast<std::size_t>(ir[k]);
        if (row < part.count)
          elements->push_back({part.first + row, part.first + j, pr[k]});
      }
  }
  return true;
}

}  // namespace simhost
