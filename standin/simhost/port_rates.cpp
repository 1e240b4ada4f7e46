// Port-based sample times on the stand-in host: a block that declares
// ssSetNumSampleTimes(S, PORT_BASED_SAMPLE_TIMES) gives each port its own
// rate. In a model with lines the host proposes to each port that inherits
// its rate the rate its line carries (forward from the driver, or back from
// the port it feeds), through the block's port sample time method where it
// has one; then it makes the block's sample times from its ports' rates,
// one slot per distinct rate, so that hits, ssIsSampleHit and the task ids
// run as for any block, and calls the block's mdlInitializeSampleTimes.
#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "standin/simhost/number_text.h"
#include "standin/simhost/simulation.h"

namespace simhost {

namespace {

// A rate a port may have: inherited, continuous (offset 0, or fixed in
// minor steps) or a finite positive period with 0 <= offset < period.
bool ValidPortRate(double period, double offset) {
  if (period == INHERITED_SAMPLE_TIME) return true;
  if (period == 0.0)
    return offset == 0.0 || offset == FIXED_IN_MINOR_STEP_OFFSET;
  return std::isfinite(period) && period > 0.0 && offset >= 0.0 &&
         offset < period;
}

struct PortRate {
  double period = INHERITED_SAMPLE_TIME;  // none known
  double offset = 0.0;
};

// What a line carries to a port: continuous as [0, 0], a discrete rate as
// it is; nothing for an inherited, variable or constant one.
PortRate Carried(double period, double offset) {
  if (!(period >= 0.0) || !std::isfinite(period)) return PortRate{};
  return period == 0.0 ? PortRate{0.0, 0.0} : PortRate{period, offset};
}

// The fastest of a block's sample times as they resolve now, the first of
// equally fast ones.
PortRate Fastest(const BlockSimulation &sim) {
  PortRate best;
  for (std::size_t i = 0; i < sim.periods.size(); ++i) {
    const PortRate rate = Carried(sim.periods[i], sim.offsets[i]);
    if (rate.period >= 0.0 && (best.period < 0.0 || rate.period < best.period))
      best = rate;
  }
  return best;
}

// The compiled order of a block's sample times: continuous first, then the
// discrete periods from the fastest, equal periods by offset; a port left
// inherited (nothing drives it) last, running at every step.
bool Sooner(const std::pair<double, double> &a,
            const std::pair<double, double> &b) {
  const bool aInherited = a.first == INHERITED_SAMPLE_TIME;
  const bool bInherited = b.first == INHERITED_SAMPLE_TIME;
  if (aInherited != bInherited) return bInherited;
  return a < b;
}

const char *Side(bool output) { return output ? "output" : "input"; }

}  // namespace

bool Simulation::checkPortRates(Block &block, int flag) {
  blocks_[block.index()].portBased = true;
  const int inputs = block.numInputPorts();
  for (int i = 0; i < inputs + block.numOutputPorts(); ++i) {
    const bool output = i >= inputs;
    const int port = output ? i - inputs : i;
    double period, offset;
    int declared;
    if (output) {
      const ssOutputPort &p = block.output(port);
      period = p.sampleTime, offset = p.offsetTime, declared = p.periodDeclared;
    } else {
      const ssInputPort &p = block.input(port);
      period = p.sampleTime, offset = p.offsetTime, declared = p.periodDeclared;
    }
    std::string text;
    if (!declared)
      text = block.path() +
             " declares port-based sample times but no sample time for " +
             Side(output) + " port " + std::to_string(port) +
             (output ? " (ssSetOutputPortSampleTime)"
                     : " (ssSetInputPortSampleTime)");
    else if (!ValidPortRate(period, offset))
      text = block.path() + " declares " + Side(output) + " port " +
             std::to_string(port) + " with period " + NumberText(period) +
             " and offset " + NumberText(offset) +
             ": a port's period is inherited (-1), continuous (0) or finite "
             "and positive, with 0 <= offset < period";
    if (text.empty()) continue;
    Failure failure;
    failure.block = block.index();
    failure.method = MethodName(flag);
    failure.message = std::move(text);
    return model_.fail(std::move(failure));
  }
  return true;
}

bool Simulation::resolvePortRates() {
  auto &all = model_.blocks();
  std::size_t ports = 0;
  for (std::size_t b = 0; b < all.size(); ++b)
    if (blocks_[b].portBased)
      ports += static_cast<std::size_t>(all[b]->numInputPorts() +
                                        all[b]->numOutputPorts());
  if (ports == 0) return true;

  // The rate at each end of a line: a port-based block's port's own, a
  // block-based block's fastest sample time.
  const auto rateOf = [&](int b, bool output, int port) {
    if (!blocks_[b].portBased) return Fastest(blocks_[b]);
    return output ? Carried(all[b]->output(port).sampleTime,
                            all[b]->output(port).offsetTime)
                  : Carried(all[b]->input(port).sampleTime,
                            all[b]->input(port).offsetTime);
  };
  // The proposal of rate to a port that inherits its rate; the port must
  // have a rate after it.
  const auto propose = [&](Block &block, bool output, int port, PortRate rate,
                           const Connection &line) {
    SimStruct *S = block.record();
    const int flag = output ? SS_CALL_SET_OUTPUT_PORT_SAMPLE_TIME
                            : SS_CALL_SET_INPUT_PORT_SAMPLE_TIME;
    const auto method = output ? S->methods.mdlSetOutputPortSampleTime
                               : S->methods.mdlSetInputPortSampleTime;
    real_T &period =
        output ? block.output(port).sampleTime : block.input(port).sampleTime;
    real_T &offset =
        output ? block.output(port).offsetTime : block.input(port).offsetTime;
    if (method == nullptr) {
      // Without the method the port takes what its line carries.
      period = rate.period;
      offset = rate.offset;
    } else if (!model_.portSampleTimeCall(block, port, rate.period, rate.offset,
                                          output)) {
      model_.placeLastFailure(line.at);
      return false;
    }
    if (period == INHERITED_SAMPLE_TIME) {
      Failure failure;
      failure.block = block.index();
      failure.method = MethodName(flag);
      failure.at = line.at;
      failure.message = block.path() + " left " + Side(output) + " port " +
                        std::to_string(port) + " inherited in " +
                        MethodName(flag) + " (proposed period " +
                        NumberText(rate.period) + ", offset " +
                        NumberText(rate.offset) + ")";
      return model_.fail(std::move(failure));
    }
    if (checkPortRates(block, flag)) return true;
    model_.placeLastFailure(line.at);
    return false;
  };

  // Each proposal settles a port or ends the compilation, so the passes
  // end; the block-based times are resolved again before each, as the
  // ports settled so far carry their rates on.
  for (std::size_t pass = 0; pass <= ports; ++pass) {
    resolveInheritedTimes();
    bool proposed = false;
    for (const Connection &c : model_.connections) {
      Block &from = *all[c.fromBlock];
      Block &to = *all[c.toBlock];
      if (blocks_[c.toBlock].portBased &&
          to.input(c.toPort).sampleTime == INHERITED_SAMPLE_TIME) {
        const PortRate rate = rateOf(c.fromBlock, true, c.fromPort);
        if (rate.period >= 0.0) {
          if (!propose(to, false, c.toPort, rate, c)) return false;
          proposed = true;
        }
      }
      if (blocks_[c.fromBlock].portBased &&
          from.output(c.fromPort).sampleTime == INHERITED_SAMPLE_TIME) {
        const PortRate rate = rateOf(c.toBlock, false, c.toPort);
        if (rate.period >= 0.0) {
          if (!propose(from, true, c.fromPort, rate, c)) return false;
          proposed = true;
        }
      }
    }
    if (!proposed) break;
  }
  return true;
}

void Simulation::keepPortRates(Block &block) {
  BlockSimulation &sim = blocks_[block.index()];
  const std::size_t inputs = static_cast<std::size_t>(block.numInputPorts());
  const std::size_t ports =
      inputs + static_cast<std::size_t>(block.numOutputPorts());
  sim.compiledPortRates.assign(arena_, 2 * ports, 0.0);
  for (std::size_t p = 0; p < ports; ++p) {
    const int port = static_cast<int>(p < inputs ? p : p - inputs);
    sim.compiledPortRates[2 * p] = p < inputs ? block.input(port).sampleTime
                                              : block.output(port).sampleTime;
    sim.compiledPortRates[2 * p + 1] = p < inputs
                                           ? block.input(port).offsetTime
                                           : block.output(port).offsetTime;
  }
}

bool Model::portSampleTimeCall(Block &block, int port, double period,
                               double offset, bool output) {
  block.info_.scratch.sampleTime = period;
  block.info_.scratch.offsetTime = offset;
  const bool ok = methodCall(block,
                             output ? SS_CALL_SET_OUTPUT_PORT_SAMPLE_TIME
                                    : SS_CALL_SET_INPUT_PORT_SAMPLE_TIME,
                             port);
  block.info_.scratch.sampleTime = 0.0;
  block.info_.scratch.offsetTime = 0.0;
  return ok;
}

bool Model::portRatesCall(Block &block) {
  Simulation &sim = *simulation_;
  SimStruct *S = block.record();
  std::vector<std::pair<double, double>> table;
  try {
    for (int p = 0; p < block.numInputPorts(); ++p)
      table.emplace_back(block.input(p).sampleTime, block.input(p).offsetTime);
    for (int p = 0; p < block.numOutputPorts(); ++p)
      table.emplace_back(block.output(p).sampleTime,
                         block.output(p).offsetTime);
    std::sort(table.begin(), table.end(), Sooner);
    table.erase(std::unique(table.begin(), table.end()), table.end());
    if (table.size() > static_cast<std::size_t>(kMaxSampleTimes)) {
      Failure failure;
      failure.block = block.index();
      failure.method = MethodName(SS_CALL_INITIALIZE_SIZES);
      failure.message = "the block's ports have " +
                        std::to_string(table.size()) +
                        " distinct sample times; the host allows at most " +
                        std::to_string(kMaxSampleTimes);
      return fail(std::move(failure));
    }
    block.sampleTimes_.assign(2 * table.size(), 0.0);
  } catch (const std::bad_alloc &) {
    Failure failure;
    failure.block = block.index();
    failure.message =
        "the host cannot have the sample times of the block's " +
        std::to_string(block.numInputPorts() + block.numOutputPorts()) +
        " ports";
    return fail(std::move(failure));
  }
  const int count = static_cast<int>(table.size());
  for (int i = 0; i < count; ++i) {
    block.sampleTimes_[i] = table[i].first;
    block.sampleTimes_[count + i] = table[i].second;
  }
  S->sampleTimes.count = count;
  S->sampleTimes.sampleTimes = block.sampleTimes_.data();
  S->sampleTimes.offsetTimes =
      count != 0 ? block.sampleTimes_.data() + count : nullptr;
  const auto slot = [&](double period, double offset) {
    return static_cast<int_T>(std::lower_bound(table.begin(), table.end(),
                                               std::make_pair(period, offset),
                                               Sooner) -
                              table.begin());
  };
  for (int p = 0; p < block.numInputPorts(); ++p)
    block.input(p).sampleTimeIndex =
        slot(block.input(p).sampleTime, block.input(p).offsetTime);
  for (int p = 0; p < block.numOutputPorts(); ++p)
    block.output(p).sampleTimeIndex =
        slot(block.output(p).sampleTime, block.output(p).offsetTime);
  sim.keepPortRates(block);
  if (!methodCall(block, SS_CALL_INITIALIZE_SAMPLE_TIMES) ||
      !sim.compileTimes(block))
    return false;
  block.sampleTimesSet_ = true;
  return true;
}

}  // namespace simhost
