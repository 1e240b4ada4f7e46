// The compile road of a model on the stand-in host: sizes, the widths and
// data types that connections carry from block to block, the wiring checks,
// sample times and work widths, the host's vectors for each block and the
// order that direct feedthrough gives.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <queue>
#include <unordered_map>

#include "standin/simhost/number_text.h"
#include "standin/simhost/simulation.h"
#include "standin/simhost/variable_step.h"

namespace simhost {

namespace {

bool HasDimsMethods(SimStruct *S) {
  return (static_cast<uint_T>(S->sizes[SS_SIZES_FLAGS]) &
          SS_FLAG_PORT_DIMS_METHODS) != 0;
}

std::string PortName(Block &block, bool output, int port) {
  return std::string(output ? "output " : "input ") + std::to_string(port) +
         " of " + block.path();
}

}  // namespace

// The blocks' dialog parameters are the budget's first part.
Simulation::Simulation(Model &model)
    : model_(model),
      blocks_(model.blocks().size()),
      bytes_(model.parameterBytes()) {}

bool Simulation::fail(Block &block, const std::string &text,
                      FailureOrigin origin, SourcePosition at) {
  Failure failure;
  failure.origin = origin;
  failure.block = block.index();
  failure.at = at;
  failure.message = text;
  return model_.fail(std::move(failure));
}

// As the host does once a block's ports are settled: a signal for each
// output port of known width and element size that has none yet.
bool Simulation::attachOutputs(Block &block) {
  BlockSimulation &sim = blocks_[block.index()];
  sim.outputs.resize(static_cast<std::size_t>(block.numOutputPorts()));
  for (int port = 0; port < block.numOutputPorts(); ++port) {
    ssOutputPort &record = block.output(port);
    if (record.signal != nullptr || record.width <= 0) continue;
    const int_T size = model_.typeSize(record.dataType);
    if (size <= 0) continue;
    // In 64 bits: a 32-bit size_t could wrap.
    const uint64_t bytes =
        static_cast<uint64_t>(record.width) * static_cast<uint64_t>(size);
    const std::string what = "output port " + std::to_string(port) + " needs " +
                             std::to_string(bytes) + " bytes";
    if (bytes > kMaxSignalBytes)
      return fail(block, what + "; the host allows at most " +
                             std::to_string(kMaxSignalBytes));
    if (!charge(block, bytes, "output port " + std::to_string(port)))
      return false;
    try {
      ArenaBuffer<unsigned char> &signal = sim.outputs[port];
      // Block I/O starts at zero, as the platform's does: an element a
      // block never writes reads 0. The guard zone follows.
      signal.assign(arena_, static_cast<std::size_t>(bytes) + kGuardBytes, 0);
      ArmGuard(signal.data() + bytes);
      sim.guards.push_back({signal.data() + bytes, GuardZone::Output, port,
                            static_cast<int>(record.width)});
      record.signal = signal.data();
    } catch (const std::bad_alloc &) {
      return fail(block, what + ", which the host cannot have");
    }
  }
  return true;
}

namespace {

// An input port of a block, as one key.
std::uint64_t InputKey(int block, int port) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(block)) << 32 |
         static_cast<std::uint32_t>(port);
}

// The lines of a model grouped by the block at one end (or at either), each
// group in model order: block b's are lines[start[b]] to
// lines[start[b + 1] - 1]. A line from a block to itself is twice in its
// group when grouped by either end.
struct LinesByBlock {
  std::vector<std::size_t> start;
  std::vector<int> lines;

  LinesByBlock(const std::vector<Connection> &connections, std::size_t blocks,
               bool byFrom, bool byTo)
      : start(blocks + 1, 0) {
    for (const Connection &c : connections) {
      if (byFrom) ++start[c.fromBlock + 1];
      if (byTo) ++start[c.toBlock + 1];
    }
    for (std::size_t b = 0; b < blocks; ++b) start[b + 1] += start[b];
    lines.resize(start[blocks]);
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (std::size_t i = 0; i < connections.size(); ++i) {
      if (byFrom) lines[next[connections[i].fromBlock]++] = static_cast<int>(i);
      if (byTo) lines[next[connections[i].toBlock]++] = static_cast<int>(i);
    }
  }
};

}  // namespace

// What the model's lines get wrong is the description's fault, at the part
// of the line at fault: a port the block does not declare, an input that an
// earlier line feeds already.
bool Simulation::checkConnections() {
  const int count = static_cast<int>(model_.blocks().size());
  // The first line into each input port, so that a line's check does not go
  // through every line before it.
  std::unordered_map<std::uint64_t, std::size_t> fed;
  for (std::size_t i = 0; i < model_.connections.size(); ++i) {
    const Connection &c = model_.connections[i];
    if (c.fromBlock < 0 || c.fromBlock >= count || c.toBlock < 0 ||
        c.toBlock >= count) {
      Failure failure;
      failure.origin = FailureOrigin::Description;
      failure.at = c.at;
      failure.message = "the connection names no block of the model";
      return model_.fail(std::move(failure));
    }
    Block &from = blockAt(c.fromBlock);
    Block &to = blockAt(c.toBlock);
    if (c.fromPort < 0 || c.fromPort >= from.numOutputPorts())
      return fail(from,
                  from.path() + " has no output " + std::to_string(c.fromPort),
                  FailureOrigin::Description, c.fromAt);
    if (c.toPort < 0 || c.toPort >= to.numInputPorts())
      return fail(to, to.path() + " has no input " + std::to_string(c.toPort),
                  FailureOrigin::Description, c.toAt);
    const auto first = fed.emplace(InputKey(c.toBlock, c.toPort), i);
    if (!first.second) {
      const SourcePosition &earlier =
          model_.connections[first.first->second].at;
      return fail(to,
                  PortName(to, false, c.toPort) +
                      " is already fed by the line at " +
                      std::to_string(earlier.line) + ":" +
                      std::to_string(earlier.column),
                  FailureOrigin::Description, c.toAt);
    }
  }
  return true;
}

namespace {

// One proposal of a port's width or type to a block, through the block's
// method where it has one, else by the host's default: the port takes the
// value, and so does every other dynamic port of the block, so that a block
// without port methods sees one width (or type) on all its dynamic ports.
struct Proposer {
  Model &model;

  bool width(Block &block, bool output, int port, int_T width) {
    SimStruct *S = block.record();
    if (HasDimsMethods(S)) {
      const DimsInfo_T dims = {width, 1, &width, nullptr};
      return model.portDimensionsCall(block, port, dims, output);
    }
    auto method = output ? S->methods.outputPortWidthOrDims.width
                         : S->methods.inputPortWidthOrDims.width;
    if (method != nullptr) {
      S->mdlInfo->scratch.ptrArg = &width;
      const bool ok = model.methodCall(
          block,
          output ? SS_CALL_SET_OUTPUT_PORT_WIDTH : SS_CALL_SET_INPUT_PORT_WIDTH,
          port);
      S->mdlInfo->scratch.ptrArg = nullptr;
      return ok;
    }
    (output ? block.output(port).width : block.input(port).width) = width;
    for (int i = 0; i < block.numInputPorts(); ++i)
      if (block.input(i).width == -1) block.input(i).width = width;
    for (int o = 0; o < block.numOutputPorts(); ++o)
      if (block.output(o).width == -1) block.output(o).width = width;
    return true;
  }

  bool type(Block &block, bool output, int port, DTypeId id) {
    SimStruct *S = block.record();
    auto method = output ? S->methods.mdlSetOutputPortDataType
                         : S->methods.mdlSetInputPortDataType;
    if (method != nullptr) {
      S->mdlInfo->scratch.ptrArg = &id;
      const bool ok =
          model.methodCall(block,
                           output ? SS_CALL_SET_OUTPUT_PORT_DATA_TYPE
                                  : SS_CALL_SET_INPUT_PORT_DATA_TYPE,
                           port);
      S->mdlInfo->scratch.ptrArg = nullptr;
      return ok;
    }
    (output ? block.output(port).dataType : block.input(port).dataType) = id;
    for (int i = 0; i < block.numInputPorts(); ++i)
      if (block.input(i).dataType == DYNAMICALLY_TYPED)
        block.input(i).dataType = id;
    for (int o = 0; o < block.numOutputPorts(); ++o)
      if (block.output(o).dataType == DYNAMICALLY_TYPED)
        block.output(o).dataType = id;
    return true;
  }
};

// The lines the passes along the lines look at, in model order, each at
// most once per pass: a line that proposed nothing at its last look
// proposes nothing again until a block at one of its ends hears a proposal
// (its method may change any of its ports). So each pass goes through the
// lines of the blocks that heard one, merged in model order, rather than
// through every line; a block's lines after the line at hand join the pass
// at hand, and all its lines the next pass, once however often it hears.
class LineLooks {
 public:
  LineLooks(const LinesByBlock &at, std::size_t lines)
      : at_(at),
        blocks_(at.start.size() - 1),
        looked_(lines, 0),
        inPass_(blocks_ + 1, false),
        due_(blocks_, false) {
    for (std::size_t i = 0; i < looked_.size(); ++i)
      every_.push_back(static_cast<int>(i));
  }

  // A new pass: every line when all is true, else the lines of the blocks
  // that heard a proposal in the pass before.
  void startPass(bool all) {
    ++pass_;
    if (all && !every_.empty())
      push({every_.data(), every_.data() + every_.size(), blocks_});
    for (std::size_t b : dueNext_) {
      due_[b] = false;
      if (!all) push({first(b), last(b), b});
    }
    dueNext_.clear();
  }

  // The next line of the pass, or -1 at its end.
  int next() {
    while (!queue_.empty()) {
      Run run = queue_.top();
      queue_.pop();
      const int line = *run.next++;
      if (run.next != run.end)
        queue_.push(run);
      else
        inPass_[run.block] = false;
      if (looked_[line] == pass_) continue;  // through its other end
      looked_[line] = pass_;
      atLine_ = line;
      return line;
    }
    return -1;
  }

  void heard(std::size_t block) {
    if (!inPass_[block])
      push({std::upper_bound(first(block), last(block), atLine_), last(block),
            block});
    if (!due_[block]) {
      due_[block] = true;
      dueNext_.push_back(block);
    }
  }

 private:
  struct Run {
    const int *next, *end;
    std::size_t block;  // blocks_: every line
  };
  struct Later {
    bool operator()(const Run &a, const Run &b) const {
      return *a.next > *b.next;
    }
  };

  const int *first(std::size_t b) const {
    return at_.lines.data() + at_.start[b];
  }
  const int *last(std::size_t b) const {
    return at_.lines.data() + at_.start[b + 1];
  }
  void push(const Run &run) {
    if (run.next == run.end) return;
    queue_.push(run);
    inPass_[run.block] = true;
  }

  const LinesByBlock &at_;
  const std::size_t blocks_;
  std::vector<std::size_t> looked_;  // the pass of each line's last look
  std::vector<bool> inPass_;         // a run of the block's lines is queued
  std::vector<bool> due_;            // in dueNext_
  std::vector<std::size_t> dueNext_;
  std::vector<int> every_;
  std::priority_queue<Run, std::vector<Run>, Later> queue_;
  std::size_t pass_ = 0;
  int atLine_ = -1;
};

}  // namespace

bool Simulation::propagate() {
  Proposer propose{model_};
  auto &blocks = model_.blocks();
  std::vector<std::vector<bool>> dimsProposed(blocks.size());
  for (std::size_t b = 0; b < blocks.size(); ++b)
    dimsProposed[b].assign(blocks[b]->numInputPorts(), false);

  const LinesByBlock at(model_.connections, blocks.size(), true, true);
  LineLooks looks(at, model_.connections.size());
  const auto heard = [&](int block) {
    looks.heard(static_cast<std::size_t>(block));
  };
  // A block's refusal of what a line proposed is at that line.
  const auto refused = [&](const Connection &c) {
    model_.placeLastFailure(c.at);
    return false;
  };

  // Along the lines, both ways, until nothing changes; then what no line
  // settles takes the host's default (width 1, double) and the lines carry
  // that on.
  for (int round = 0; round < 2; ++round) {
    bool changed = true;
    // Each pass settles at least one port or ends.
    for (std::size_t pass = 0; changed && pass <= 4 * blocks.size() + 4;
         ++pass) {
      changed = false;
      looks.startPass(pass == 0);
      for (int line = looks.next(); line >= 0; line = looks.next()) {
        const Connection &c = model_.connections[line];
        Block &from = *blocks[c.fromBlock];
        Block &to = *blocks[c.toBlock];
        ssOutputPort &out = from.output(c.fromPort);
        ssInputPort &in = to.input(c.toPort);
        if (in.width == -1 && out.width >= 0) {
          if (HasDimsMethods(to.record()))
            dimsProposed[c.toBlock][c.toPort] = true;
          if (!propose.width(to, false, c.toPort, out.width)) return refused(c);
          heard(c.toBlock);
          changed = changed || in.width != -1;
        } else if (out.width == -1 && in.width >= 0) {
          if (!propose.width(from, true, c.fromPort, in.width))
            return refused(c);
          heard(c.fromBlock);
          changed = changed || out.width != -1;
        }
        if (in.dataType == DYNAMICALLY_TYPED &&
            out.dataType != DYNAMICALLY_TYPED) {
          if (!propose.type(to, false, c.toPort, out.dataType))
            return refused(c);
          heard(c.toBlock);
          changed = changed || in.dataType != DYNAMICALLY_TYPED;
        } else if (out.dataType == DYNAMICALLY_TYPED &&
                   in.dataType != DYNAMICALLY_TYPED) {
          if (!propose.type(from, true, c.fromPort, in.dataType))
            return refused(c);
          heard(c.fromBlock);
          changed = changed || out.dataType != DYNAMICALLY_TYPED;
        }
      }
    }
    if (round == 1) break;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      Block &block = *blocks[b];
      for (int p = 0; p < block.numInputPorts(); ++p) {
        if (block.input(p).width == -1) {
          if (HasDimsMethods(block.record())) dimsProposed[b][p] = true;
          if (!propose.width(block, false, p, 1)) return false;
        }
        if (block.input(p).dataType == DYNAMICALLY_TYPED &&
            !propose.type(block, false, p, SS_DOUBLE))
          return false;
      }
    }
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    Block &block = *blocks[b];
    for (int p = 0; p < block.numOutputPorts(); ++p) {
      if (block.output(p).width == -1 && !propose.width(block, true, p, 1))
        return false;
      if (block.output(p).dataType == DYNAMICALLY_TYPED &&
          !propose.type(block, true, p, SS_DOUBLE))
        return false;
    }
    // A block with dimension methods hears about each of its inputs, as in
    // a model without lines.
    for (int p = 0; HasDimsMethods(block.record()) && p < block.numInputPorts();
         ++p) {
      if (dimsProposed[b][p]) continue;
      int_T width = std::max(1, block.input(p).width);
      const DimsInfo_T dims = {width, 1, &width, nullptr};
      if (!model_.portDimensionsCall(block, p, dims)) return false;
    }
  }
  return true;
}

bool Simulation::checkWiring() {
  for (const Connection &c : model_.connections) {
    Block &from = *model_.blocks()[c.fromBlock];
    Block &to = *model_.blocks()[c.toBlock];
    const ssOutputPort &out = from.output(c.fromPort);
    const ssInputPort &in = to.input(c.toPort);
    // A line carries a settled width: a negative one, however equal at
    // both ends, is none.
    if (out.width < 0 || in.width < 0)
      return fail(out.width < 0 ? from : to,
                  PortName(from, true, c.fromPort) + " has width " +
                      std::to_string(out.width) + ", " +
                      PortName(to, false, c.toPort) + " width " +
                      std::to_string(in.width) +
                      ": a line carries a width of 0 or more",
                  FailureOrigin::Block, c.at);
    if (out.width != in.width)
      return fail(to,
                  PortName(from, true, c.fromPort) + " has width " +
                      std::to_string(out.width) + ", " +
                      PortName(to, false, c.toPort) + " width " +
                      std::to_string(in.width),
                  FailureOrigin::Block, c.at);
    if (out.dataType != in.dataType)
      return fail(to,
                  PortName(from, true, c.fromPort) + " is " +
                      model_.typeName(out.dataType) + ", " +
                      PortName(to, false, c.toPort) + " is " +
                      model_.typeName(in.dataType) +
                      " (types are not converted)",
                  FailureOrigin::Block, c.at);
  }
  return true;
}

bool Simulation::resolveSampleTimes() {
  resolveInheritedTimes();
  return chooseStepSize();
}

void Simulation::resolveInheritedTimes() {
  auto &all = model_.blocks();
  for (std::size_t b = 0; b < all.size(); ++b) {
    SimStruct *S = all[b]->record();
    BlockSimulation &sim = blocks_[b];
    sim.periods.assign(arena_, S->sampleTimes.sampleTimes,
                       S->sampleTimes.sampleTimes + S->sampleTimes.count);
    sim.offsets.assign(arena_, S->sampleTimes.offsetTimes,
                       S->sampleTimes.offsetTimes + S->sampleTimes.count);
  }
  // An inherited time takes the fastest of the times that reach it along
  // the lines, a continuous one before any discrete one, whatever the order
  // the model lists its blocks and lines in: a time is carried on through
  // each block that inherits it. Of equally fast times with different
  // offsets, the one first in the model wins. The times are taken fastest
  // first, each as far as it reaches, so that a block takes the first that
  // reaches it and nothing is looked at twice.
  // A block of port-based sample times inherits nothing here: each of its
  // outputs carries its own rate, along its own lines only.
  struct Known {
    double period;
    double offset;
    int block;
    int port;  // -1: every output of the block
  };
  std::vector<Known> known;
  std::vector<char> inherits(all.size(), 0);
  for (std::size_t b = 0; b < all.size(); ++b) {
    const BlockSimulation &sim = blocks_[b];
    for (int p = 0; sim.portBased && p < all[b]->numOutputPorts(); ++p) {
      const ssOutputPort &out = all[b]->output(p);
      if (out.sampleTime >= 0.0)
        known.push_back(
            {out.sampleTime, out.offsetTime, static_cast<int>(b), p});
    }
    for (std::size_t slot = 0; !sim.portBased && slot < sim.periods.size();
         ++slot) {
      if (sim.periods[slot] == INHERITED_SAMPLE_TIME)
        inherits[b] = 1;
      else if (sim.periods[slot] >= 0.0)
        known.push_back(
            {sim.periods[slot], sim.offsets[slot], static_cast<int>(b), -1});
    }
  }
  std::stable_sort(
      known.begin(), known.end(),
      [](const Known &x, const Known &y) { return x.period < y.period; });
  const LinesByBlock outOf(model_.connections, all.size(), true, false);
  std::vector<char> reached(all.size(), 0);
  std::vector<int> carried;  // the blocks a time reaches, in turn
  for (const Known &time : known) {
    carried.assign(1, time.block);
    for (std::size_t i = 0; i < carried.size(); ++i) {
      const int from = carried[i];
      for (std::size_t k = outOf.start[from]; k < outOf.start[from + 1]; ++k) {
        const Connection &line = model_.connections[outOf.lines[k]];
        if (time.port >= 0 && from == time.block && line.fromPort != time.port)
          continue;
        const int to = line.toBlock;
        if (!inherits[to] || reached[to]) continue;
        reached[to] = 1;
        BlockSimulation &sim = blocks_[to];
        for (std::size_t slot = 0; slot < sim.periods.size(); ++slot) {
          if (sim.periods[slot] != INHERITED_SAMPLE_TIME) continue;
          sim.periods[slot] = time.period;
          sim.offsets[slot] = time.offset;
        }
        carried.push_back(to);
      }
    }
  }
}

namespace {

bool IsDiscrete(double period) { return period > 0.0 && std::isfinite(period); }

// Whether value is a whole multiple of step, within the rounding that the
// hits allow.
bool Divides(double step, double value) {
  const double ratio = value / step;
  return std::fabs(ratio - std::round(ratio)) <= 1e-9 * std::max(1.0, ratio);
}

// The greatest step that divides both, within rounding: Euclid's, a
// remainder within rounding of zero or of the divisor counting as none.
double CommonStep(double a, double b, double tolerance) {
  if (a < b) std::swap(a, b);
  for (int i = 0; i < 200 && b > tolerance; ++i) {
    const double r = std::fmod(a, b);
    if (r <= tolerance || b - r <= tolerance) return b;
    a = b;
    b = r;
  }
  return b > tolerance ? b : 0.0;
}

}  // namespace

// The step that hits every discrete sample time: the given one must divide
// every discrete period and offset; without one it is the fundamental
// step, the greatest common divisor of them all, as a fixed-step solver
// takes it; 1 without discrete times.
bool Simulation::chooseStepSize() {
  const double given = model_.settings.stepSize;
  double largest = 0.0;
  for (const BlockSimulation &sim : blocks_)
    for (std::size_t i = 0; i < sim.periods.size(); ++i)
      if (IsDiscrete(sim.periods[i]))
        largest = std::max({largest, sim.periods[i], sim.offsets[i]});
  if (given > 0.0) {
    stepSize_ = given;
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
      const BlockSimulation &sim = blocks_[b];
      for (std::size_t i = 0; i < sim.periods.size(); ++i) {
        const double period = sim.periods[i], offset = sim.offsets[i];
        if (!IsDiscrete(period) || (Divides(given, period) &&
                                    (offset == 0.0 || Divides(given, offset))))
          continue;
        return fail(blockAt(static_cast<int>(b)),
                    "the step size " + NumberText(given) +
                        " does not divide the sample time of " +
                        blockAt(static_cast<int>(b)).path() + " (period " +
                        NumberText(period) + ", offset " + NumberText(offset) +
                        "): its hits would fall between the steps",
                    FailureOrigin::Description);
      }
    }
    return true;
  }
  const double tolerance = 1e-9 * largest;
  double step = 0.0;
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    const BlockSimulation &sim = blocks_[b];
    for (std::size_t i = 0; i < sim.periods.size(); ++i) {
      if (!IsDiscrete(sim.periods[i])) continue;
      for (double time : {sim.periods[i], sim.offsets[i]}) {
        if (time <= 0.0) continue;
        step = step == 0.0 ? time : CommonStep(step, time, tolerance);
        if (step == 0.0)
          return fail(blockAt(static_cast<int>(b)),
                      "the discrete sample times have no common step size "
                      "(" +
                          blockAt(static_cast<int>(b)).path() + ": period " +
                          NumberText(sim.periods[i]) + ", offset " +
                          NumberText(sim.offsets[i]) + "); give one",
                      FailureOrigin::Description);
      }
    }
  }
  stepSize_ = step > 0.0 ? step : 1.0;
  return true;
}

namespace {

// A vector of the count the block declared, bounded, and its guard zone
// after it; a negative count is none, and a vector of none has no guard.
// *compiled is the count the host keeps.
template <typename T>
bool Size(BufferArena &arena, ArenaBuffer<T> &vector, int_T count,
          const char *what, std::string *error, int_T *compiled,
          GuardZone::Kind kind, std::vector<GuardZone> *guards,
          uint64_t *bytes) {
  if (count > kMaxBlockVectorElements) {
    *error = "the block declares " + std::to_string(count) + " " + what +
             "; this host gives a block at most " +
             std::to_string(kMaxBlockVectorElements);
    return false;
  }
  *compiled = std::max(0, count);
  vector.clear();
  if (*compiled == 0) return true;
  constexpr std::size_t kGuardElements =
      (kGuardBytes + sizeof(T) - 1) / sizeof(T);
  const std::size_t n = static_cast<std::size_t>(*compiled);
  vector.assign(arena, n + kGuardElements, T{});
  auto *guard = reinterpret_cast<unsigned char *>(vector.data() + n);
  ArmGuard(guard);
  guards->push_back({guard, kind, 0, *compiled});
  *bytes += (n + kGuardElements) * sizeof(T);
  return true;
}

// Where one input's signal and element pointers come from: a driver's
// output, or the block's zeros at zeroAt.
struct InputPlace {
  bool placed = false;  // false: the port gets no signal
  const unsigned char *driven = nullptr;
  uint64_t zeroAt = 0;
  uint64_t zeroBytes = 0;
  uint64_t elementAt = 0;
  int width = 0;
  int size = 1;
};

// What an allocation of its own would align a port's zeros to.
constexpr uint64_t kInputAlignment = alignof(std::max_align_t);

}  // namespace

bool Simulation::allocate() {
  std::size_t b = 0;
  // Within the bounds the memory may still not be there: the block whose
  // simulation needed it ends the model.
  try {
    return allocateFrom(b);
  } catch (const std::bad_alloc &) {
    return fail(*model_.blocks()[b],
                "the host cannot have the memory of its simulation");
  }
}

bool Simulation::allocateFrom(std::size_t &b) {
  auto &all = model_.blocks();
  // The line into each input port (the first, should there be several).
  std::unordered_map<std::uint64_t, const Connection *> drivers;
  for (const Connection &c : model_.connections)
    drivers.emplace(InputKey(c.toBlock, c.toPort), &c);
  const LinesByBlock outOf(model_.connections, all.size(), true, false);
  std::vector<InputPlace> places;  // of the block at hand, reused
  for (; b < all.size(); ++b) {
    Block &block = *all[b];
    SimStruct *S = block.record();
    BlockSimulation &sim = blocks_[b];
    if (!resolveDynamicSizes(block) || !allocateWork(block)) return false;
    std::string error;
    ssSimulationData &data = sim.data;
    std::vector<GuardZone> *guards = &sim.guards;
    uint64_t vectorBytes = 0;
    int_T derivatives = 0;
    if (!Size(arena_, sim.discStates, S->sizes[SS_SIZES_NUM_DISC_STATES],
              "discrete states", &error, &data.numDiscStates,
              GuardZone::DiscStates, guards, &vectorBytes) ||
        !Size(arena_, sim.contStates, S->sizes[SS_SIZES_NUM_CONT_STATES],
              "continuous states", &error, &data.numContStates,
              GuardZone::ContStates, guards, &vectorBytes) ||
        !Size(arena_, sim.derivatives, S->sizes[SS_SIZES_NUM_CONT_STATES],
              "continuous states", &error, &derivatives, GuardZone::Derivatives,
              guards, &vectorBytes) ||
        !Size(arena_, sim.rwork, S->sizes[SS_SIZES_NUM_RWORK],
              "real work elements", &error, &data.numRWork, GuardZone::RWork,
              guards, &vectorBytes) ||
        !Size(arena_, sim.iwork, S->sizes[SS_SIZES_NUM_IWORK],
              "integer work elements", &error, &data.numIWork, GuardZone::IWork,
              guards, &vectorBytes) ||
        !Size(arena_, sim.pwork, S->sizes[SS_SIZES_NUM_PWORK],
              "pointer work elements", &error, &data.numPWork, GuardZone::PWork,
              guards, &vectorBytes) ||
        !Size(arena_, sim.modes, S->sizes[SS_SIZES_NUM_MODES], "modes", &error,
              &data.numModes, GuardZone::Modes, guards, &vectorBytes))
      return fail(block, error);
    if (!charge(block, vectorBytes, "its states and work vectors"))
      return false;

    const int inputs = block.numInputPorts();
    sim.inputs.assign(arena_, static_cast<std::size_t>(inputs),
                      ssInputSignal{});
    // First each port's place in the block's two buffers, its elements'
    // pointers and the zeros of the inputs no line feeds; then one
    // allocation of each per block rather than two per port.
    places.assign(static_cast<std::size_t>(inputs), InputPlace{});
    uint64_t zeroBytes = 0, elementCount = 0;
    for (int p = 0; p < inputs; ++p) {
      const ssInputPort &in = block.input(p);
      InputPlace &place = places[p];
      place.size = std::max(1, model_.typeSize(in.dataType));
      place.width = std::max(0, in.width);
      const int width = place.width;
      // No block of a model without lines reads its inputs: one too wide
      // for the host to hand over simply gets no signal.
      if (width > kMaxBlockVectorElements && model_.connections.empty())
        continue;
      const unsigned char *base = nullptr;
      auto line = drivers.find(InputKey(static_cast<int>(b), p));
      if (line != drivers.end()) {
        const Connection *c = line->second;
        sim.inputs[p].connected = 1;
        Block &driver = *all[c->fromBlock];
        base = static_cast<const unsigned char *>(
            driver.output(c->fromPort).signal);
      } else if (!model_.connections.empty()) {
        unconnected_.push_back(block.path() + " input " + std::to_string(p));
      }
      if (base == nullptr) {
        // An input no line feeds reads zero, from a buffer as bounded as an
        // output's (in 64 bits: a 32-bit size_t could wrap).
        const uint64_t bytes =
            static_cast<uint64_t>(width) * static_cast<uint64_t>(place.size);
        if (bytes > kMaxSignalBytes)
          return fail(block, "input port " + std::to_string(p) + " needs " +
                                 std::to_string(bytes) +
                                 " bytes; the host allows at most " +
                                 std::to_string(kMaxSignalBytes));
        // Each port's zeros start as aligned as a buffer of its own would.
        place.zeroAt = (zeroBytes + kInputAlignment - 1) / kInputAlignment *
                       kInputAlignment;
        place.zeroBytes = bytes;
        if (bytes != 0) zeroBytes = place.zeroAt + bytes;
      }
      if (width > kMaxBlockVectorElements)
        return fail(block, "input " + std::to_string(p) + " has width " +
                               std::to_string(width) +
                               "; this host hands a block at most " +
                               std::to_string(kMaxBlockVectorElements) +
                               " elements per input");
      place.driven = base;
      place.placed = true;
      place.elementAt = elementCount;
      elementCount += static_cast<uint64_t>(width);
    }
    if (static_cast<uint64_t>(static_cast<std::size_t>(zeroBytes)) !=
            zeroBytes ||
        elementCount > SIZE_MAX / sizeof(void *))
      throw std::bad_alloc();
    if (!charge(block, zeroBytes + elementCount * sizeof(void *),
                "the signals of its inputs"))
      return false;
    sim.zeroInputs.assign(arena_, static_cast<std::size_t>(zeroBytes), 0);
    sim.elements.assign(arena_, static_cast<std::size_t>(elementCount),
                        nullptr);
    for (int p = 0; p < inputs; ++p) {
      const InputPlace &place = places[p];
      if (!place.placed) continue;
      const unsigned char *base = place.driven;
      if (base == nullptr && place.zeroBytes != 0)
        base = sim.zeroInputs.data() + place.zeroAt;
      const void **elements =
          place.width != 0 ? sim.elements.data() + place.elementAt : nullptr;
      for (int i = 0; i < place.width; ++i)
        elements[i] = base + static_cast<std::size_t>(i) * place.size;
      sim.inputs[p].signal = base;
      sim.inputs[p].elements = elements;
    }
    sim.data.discStates = sim.discStates.data();
    sim.data.contStates = sim.contStates.data();
    sim.data.derivatives = sim.derivatives.data();
    sim.data.rwork = sim.rwork.data();
    sim.data.iwork = sim.iwork.data();
    sim.data.pwork = sim.pwork.data();
    sim.data.modes = sim.modes.data();
    sim.data.numNonsampledZCs = static_cast<int_T>(sim.nonsampledZCs.size());
    sim.data.inputs = sim.inputs.data();
    sim.outputsConnected.assign(
        arena_, static_cast<std::size_t>(block.numOutputPorts()), 0);
    for (std::size_t k = outOf.start[b]; k < outOf.start[b + 1]; ++k)
      sim.outputsConnected[model_.connections[outOf.lines[k]].fromPort] = 1;
    sim.data.outputsConnected = sim.outputsConnected.data();
    sim.vectorsCompiled = true;
    S->sim = &sim.data;
  }
  return true;
}

bool Simulation::sort() {
  const int count = static_cast<int>(model_.blocks().size());
  // An edge from a driver to each block that reads its input at once.
  std::vector<std::vector<int>> next(count);
  std::vector<int> pending(count, 0);
  for (const Connection &c : model_.connections) {
    if (!model_.blocks()[c.toBlock]->input(c.toPort).directFeedThrough)
      continue;
    next[c.fromBlock].push_back(c.toBlock);
    ++pending[c.toBlock];
  }
  // Model file order among the blocks that are ready: the ready blocks wait
  // in a heap by position, so that each pick does not scan the model.
  std::vector<bool> done(count, false);
  std::priority_queue<int, std::vector<int>, std::greater<int>> ready;
  for (int b = 0; b < count; ++b)
    if (pending[b] == 0) ready.push(b);
  order_.clear();
  while (!ready.empty()) {
    const int first = ready.top();
    ready.pop();
    done[first] = true;
    order_.push_back(first);
    for (int n : next[first])
      if (--pending[n] == 0) ready.push(n);
  }
  if (static_cast<int>(order_.size()) == count) return true;

  // A loop: walk back from a waiting block along waiting drivers until a
  // block repeats; the blocks between form the loop.
  int b = 0;
  while (done[b]) ++b;
  const LinesByBlock into(model_.connections, model_.blocks().size(), false,
                          true);
  std::vector<int> path;
  std::vector<int> seen(count, -1);
  while (seen[b] < 0) {
    seen[b] = static_cast<int>(path.size());
    path.push_back(b);
    for (std::size_t k = into.start[b]; k < into.start[b + 1]; ++k) {
      const Connection &c = model_.connections[into.lines[k]];
      if (!done[c.fromBlock] &&
          model_.blocks()[b]->input(c.toPort).directFeedThrough) {
        b = c.fromBlock;
        break;
      }
    }
  }
  // In the direction the signals flow, from the loop's first block in the
  // model.
  std::vector<int> loop(path.begin() + seen[b], path.end());
  std::reverse(loop.begin(), loop.end());
  std::rotate(loop.begin(), std::min_element(loop.begin(), loop.end()),
              loop.end());
  std::string text = "algebraic loop: ";
  for (int l : loop) text += blockAt(l).path() + " -> ";
  text += blockAt(loop.front()).path();
  // Where the loop closes: the line from its last block into its first.
  SourcePosition closing;
  for (std::size_t k = into.start[loop.front()];
       k < into.start[loop.front() + 1]; ++k) {
    const Connection &c = model_.connections[into.lines[k]];
    if (c.fromBlock == loop.back() &&
        blockAt(c.toBlock).input(c.toPort).directFeedThrough) {
      closing = c.at;
      break;
    }
  }
  return fail(blockAt(loop.front()), text, FailureOrigin::Block, closing);
}

bool Simulation::isContinuous(int block) const {
  for (double period : blocks_[block].periods)
    if (period <= 0.0) return true;  // continuous, or every step
  return false;
}

}  // namespace simhost
