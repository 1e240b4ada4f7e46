// The simulation step on the stand-in host, against what the same blocks
// cost without a host: a wired chain of the example blocks (a counter, then
// pairs of a gain and a two-input sum), each block's mdlOutputs and
// mdlUpdate called directly, in run order, on copies of the records the
// host compiled, laid out as compactly as a program of our own lays them
// (records, port records, signals, states and hits each in one buffer, in
// run order). Also: ode4 against ode1 on a chain of integrators, and the
// allocations a step makes; the cost per step of a long run with a trace
// and its CSV against a short one; data type registrations at two counts;
// the peak memory of a large wired chain, from a process of its own.
//   --brief              small sizes, few steps
//   --chain BLOCKS STEPS only the wired chain's row at that size, for a
//                        profiler's look at the host's step
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "runner/model_file.h"
#include "runner/model_runner.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

// Every allocation of this process through operator new, counted, so that a
// step that allocates shows.
namespace {
std::atomic<unsigned long long> allocations{0};
}  // namespace

void *operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

std::string Module(const char *name) {
  return std::string(ORVANE_BENCH_MODULE_DIR) + "/" + name + ".so";
}

// A counter, then pairs of a gain and a sum of the gain and what the pair
// is fed: blocks = 1 + 2 * pairs.
void BuildChain(simhost::Model &model, int blocks) {
  simhost::Module &counter = model.loadModule(Module("orvane_example_counter"));
  simhost::Module &gain = model.loadModule(Module("orvane_example_gain"));
  simhost::Module &sum = model.loadModule(Module("orvane_example_sum"));
  mxArray *one = mxCreateDoubleScalar(1);
  mxArray *signs = mxCreateDoubleMatrix(1, 2, mxREAL);
  mxGetPr(signs)[0] = 1;
  mxGetPr(signs)[1] = -1;
  model.addBlock("Count", counter, {one, one});
  int fed = 0;
  for (int pair = 0; 2 * pair + 2 < blocks + 1; ++pair) {
    const int g = static_cast<int>(model.blocks().size());
    model.addBlock("G" + std::to_string(pair), gain, {one});
    model.addBlock("S" + std::to_string(pair), sum, {signs});
    model.connections.push_back({fed, 0, g, 0});
    model.connections.push_back({g, 0, g + 1, 0});
    model.connections.push_back({fed, 0, g + 1, 1});
    fed = g + 1;
  }
  embedded::EndCall();
}

// A counter feeding a chain of integrators.
void BuildIntegrators(simhost::Model &model, int blocks) {
  simhost::Module &counter = model.loadModule(Module("orvane_example_counter"));
  simhost::Module &integrator =
      model.loadModule(Module("orvane_example_integrator"));
  mxArray *one = mxCreateDoubleScalar(1);
  mxArray *zero = mxCreateDoubleScalar(0);
  model.addBlock("Count", counter, {one, one});
  for (int i = 1; i < blocks; ++i) {
    model.addBlock("I" + std::to_string(i), integrator, {zero});
    model.connections.push_back({i - 1, 0, i, 0});
  }
  embedded::EndCall();
}

// The compiled blocks' records, copied in run order into buffers of their
// own: what the blocks' methods read without a host.
class CompactRecords {
 public:
  explicit CompactRecords(simhost::Model &model) {
    const std::vector<int> order = model.runOrder();
    std::size_t inPorts = 0, outPorts = 0, signalBytes = 0, elements = 0,
                states = 0, hits = 0;
    for (int b : order) {
      simhost::Block &block = *model.blocks()[b];
      SimStruct *S = block.record();
      inPorts += block.numInputPorts();
      outPorts += block.numOutputPorts();
      for (int p = 0; p < block.numOutputPorts(); ++p)
        signalBytes += Aligned(block.output(p).width * sizeof(double));
      for (int p = 0; p < block.numInputPorts(); ++p)
        elements += block.input(p).width;
      states += std::max(0, S->sizes[SS_SIZES_NUM_DISC_STATES]);
      hits += std::max(0, S->sampleTimes.count);
    }
    records_.resize(order.size());
    data_.resize(order.size());
    inputs_.resize(inPorts);
    outputs_.resize(outPorts);
    signals_.resize(inPorts);
    elements_.resize(elements);
    arena_.assign(signalBytes / sizeof(double) + 1, 0.0);
    states_.assign(states + 1, 0.0);
    hits_.assign(hits + 1, 1);
    connected_.assign(outPorts + 1, 1);
    position_.assign(model.blocks().size(), 0);
    for (std::size_t k = 0; k < order.size(); ++k) position_[order[k]] = k;
    firstOutput_.assign(order.size() + 1, 0);

    std::size_t in = 0, out = 0, bytes = 0, element = 0, state = 0, hit = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      simhost::Block &block = *model.blocks()[order[k]];
      SimStruct &record = records_[k];
      record = *block.record();
      ssSimulationData &data = data_[k];
      data = *block.record()->sim;
      firstOutput_[k] = out;
      for (int p = 0; p < block.numOutputPorts(); ++p, ++out) {
        outputs_[out] = block.output(p);
        outputs_[out].signal = reinterpret_cast<char *>(arena_.data()) + bytes;
        bytes += Aligned(block.output(p).width * sizeof(double));
      }
      record.ports.outputs = outputs_.data() + firstOutput_[k];
      record.ports.inputs = inputs_.data() + in;
      data.inputs = signals_.data() + in;
      for (int p = 0; p < block.numInputPorts(); ++p)
        inputs_[in + p] = block.input(p);
      in += block.numInputPorts();
      const int discStates =
          std::max(0, record.sizes[SS_SIZES_NUM_DISC_STATES]);
      for (int i = 0; i < discStates; ++i)
        states_[state + i] = block.record()->sim->discStates[i];
      data.discStates = discStates != 0 ? states_.data() + state : nullptr;
      state += discStates;
      data.sampleHits = hits_.data() + hit;
      hit += std::max(0, record.sampleTimes.count);
      data.outputsConnected = connected_.data();
      record.sim = &data;
    }
    firstOutput_[order.size()] = out;
    // The inputs read their drivers' copies.
    for (const simhost::Connection &c : model.connections) {
      const std::size_t to = position_[c.toBlock];
      ssInputSignal &signal = records_[to].sim->inputs[c.toPort];
      const ssOutputPort &driver =
          outputs_[firstOutput_[position_[c.fromBlock]] + c.fromPort];
      const int width = records_[to].ports.inputs[c.toPort].width;
      const void **place = elements_.data() + element;
      for (int i = 0; i < width; ++i)
        place[i] = static_cast<const double *>(driver.signal) + i;
      element += width;
      signal.signal = driver.signal;
      signal.elements = place;
      signal.connected = 1;
    }
  }

  // One major step of the blocks' own methods, as a host at the floor of
  // the call protocol would make it.
  void step(int k) {
    for (SimStruct &S : records_) {
      S.sim->time = k;
      S.sim->majorStep = k;
      S.methods.mdlOutputs(&S, 0);
    }
    for (SimStruct &S : records_)
      if (S.stateMethods.mdlUpdate != nullptr) S.stateMethods.mdlUpdate(&S, 0);
  }

 private:
  static std::size_t Aligned(std::size_t bytes) {
    return (bytes + 15) / 16 * 16;
  }

  std::vector<SimStruct> records_;
  std::vector<ssSimulationData> data_;
  std::vector<ssInputPort> inputs_;
  std::vector<ssOutputPort> outputs_;
  std::vector<ssInputSignal> signals_;
  std::vector<const void *> elements_;
  std::vector<double> arena_;
  std::vector<real_T> states_;
  std::vector<int_T> hits_;
  std::vector<int_T> connected_;
  std::vector<std::size_t> position_;
  std::vector<std::size_t> firstOutput_;
};

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// Nanoseconds per block and step of the host's steps; the fastest of runs.
double HostPerBlockStep(simhost::Model &model, int steps, int runs) {
  double best = -1;
  int k = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s)
      if (!model.step(k++)) {
        std::fprintf(stderr, "step failed: %s\n", model.error().c_str());
        std::exit(1);
      }
    const double seconds = Seconds(start);
    if (best < 0 || seconds < best) best = seconds;
  }
  return best * 1e9 / (static_cast<double>(steps) * model.blocks().size());
}

double DirectPerBlockStep(CompactRecords &records, std::size_t blocks,
                          int steps, int runs) {
  double best = -1;
  int k = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    for (int s = 0; s < steps; ++s) records.step(k++);
    const double seconds = Seconds(start);
    if (best < 0 || seconds < best) best = seconds;
  }
  return best * 1e9 / (static_cast<double>(steps) * blocks);
}

bool Compiled(simhost::Model &model) {
  model.recordServiceCalls = false;
  if (model.compile() && model.start()) return true;
  std::fprintf(stderr, "model not compiled: %s\n", model.error().c_str());
  return false;
}

bool ChainRows(int blocks, int steps, int runs) {
  simhost::Model hosted("chain");
  BuildChain(hosted, blocks);
  if (!Compiled(hosted)) return false;
  simhost::Model copied("chain");
  BuildChain(copied, blocks);
  if (!Compiled(copied)) return false;
  CompactRecords records(copied);
  // Alternately, so that neither has the caches to itself.
  double host = -1, direct = -1;
  for (int round = 0; round < 3; ++round) {
    const double h = HostPerBlockStep(hosted, steps, runs);
    const double d =
        DirectPerBlockStep(records, copied.blocks().size(), steps, runs);
    if (host < 0 || h < host) host = h;
    if (direct < 0 || d < direct) direct = d;
  }
  hosted.terminate();
  copied.terminate();
  bench::Row("9",
             "wired chain N=" + std::to_string(blocks) +
                 ", S=" + std::to_string(steps) + ": host vs direct",
             bench::Nanoseconds(host) + "/blk-step", bench::Nanoseconds(direct),
             host / direct, "<= 1.5", host <= 1.5 * direct);
  return true;
}

bool SolverRows(int blocks, int steps) {
  double perBlockStep[2] = {0, 0};
  unsigned long long stepAllocations = 0;
  std::size_t stepArrays = 0;
  for (int s = 0; s < 2; ++s) {
    simhost::Model model("integrators");
    BuildIntegrators(model, blocks);
    model.settings.solver =
        s == 0 ? simhost::Solver::Ode1 : simhost::Solver::Ode4;
    if (!Compiled(model)) return false;
    if (!model.step(0)) return false;
    const unsigned long long before = allocations.load();
    embedded::ResetAllocationCount();
    const auto start = Clock::now();
    for (int k = 1; k <= steps; ++k)
      if (!model.step(k)) return false;
    perBlockStep[s] =
        Seconds(start) * 1e9 / (static_cast<double>(steps) * blocks);
    if (s == 1) {
      stepAllocations = allocations.load() - before;
      stepArrays = embedded::AllocationCount();
    }
    model.terminate();
  }
  bench::Row(
      "9", "integrator chain N=" + std::to_string(blocks) + ": ode4 vs ode1",
      bench::Nanoseconds(perBlockStep[1]) + "/blk-step",
      bench::Nanoseconds(perBlockStep[0]), perBlockStep[1] / perBlockStep[0],
      "<= 4.4", perBlockStep[1] <= 4.4 * perBlockStep[0]);
  const double perStep =
      static_cast<double>(stepAllocations + stepArrays) / steps;
  char figure[48];
  std::snprintf(figure, sizeof figure, "%.2f/step", perStep);
  bench::Row("9", "  allocations during ode4 steps", figure, "0", -1, "0",
             stepAllocations + stepArrays == 0);
  return true;
}

std::string ChainText(int blocks) {
  std::string text = "model chain\nblock Count orvane_example_counter 1 1\n";
  std::string fed = "Count";
  for (int pair = 0; 2 * pair + 2 < blocks + 1; ++pair) {
    const std::string g = "G" + std::to_string(pair);
    const std::string s = "S" + std::to_string(pair);
    text += "block " + g + " orvane_example_gain 1\nblock " + s +
            " orvane_example_sum [1 -1]\n";
    text += "connect " + fed + ":0 -> " + g + ":0\nconnect " + g + ":0 -> " +
            s + ":0\nconnect " + fed + ":0 -> " + s + ":1\n";
    fed = s;
  }
  return text;
}

// Seconds of a run of the chain through the runner with one trace, its CSV
// made; negative when it did not run through.
double TracedRun(int blocks, int steps) {
  runner::ModelFile file;
  runner::ModelError error;
  if (!runner::ReadModelFile(ChainText(blocks), &file, &error)) return -1;
  runner::RunOptions options;
  options.steps = steps;
  options.moduleDirs = {ORVANE_BENCH_MODULE_DIR};
  options.traces = {"Count:0"};
  runner::RunReport report;
  const auto start = Clock::now();
  if (!runner::RunModel(file, options, &report, &error) ||
      report.stepsRun != steps)
    return -1;
  const std::string csv = runner::FormatTraceCsv(report);
  const std::string text = runner::FormatTextReport(report);
  const double seconds = Seconds(start);
  return csv.empty() || text.empty() ? -1 : seconds;
}

bool StepsRow(int shortSteps, int longSteps) {
  TracedRun(101, 10);  // the modules loaded once
  const double shortRun = TracedRun(101, shortSteps);
  const double longRun = TracedRun(101, longSteps);
  if (shortRun < 0 || longRun < 0) return false;
  const double perShort = shortRun * 1e9 / shortSteps;
  const double perLong = longRun * 1e9 / longSteps;
  bench::Row("9",
             "chain N=101, traced + CSV: " + std::to_string(longSteps) +
                 " vs " + std::to_string(shortSteps) + " steps",
             bench::Nanoseconds(perLong) + "/step",
             bench::Nanoseconds(perShort), perLong / perShort, "<= 1.2",
             perLong <= 1.2 * perShort);
  return true;
}

double RegistrationSeconds(int count) {
  simhost::Model model("types");
  simhost::Module &gain = model.loadModule(Module("orvane_example_gain"));
  simhost::Block &block = model.addBlock("G", gain, {mxCreateDoubleScalar(1)});
  embedded::EndCall();
  std::vector<std::string> names;
  names.reserve(count);
  for (int i = 0; i < count; ++i) names.push_back("type_" + std::to_string(i));
  const auto start = Clock::now();
  const bool ok = model.blockCall(block, [&](SimStruct *S) {
    for (const std::string &name : names)
      if (S->host.registerDataType(S, name.c_str()) < 0) std::abort();
  });
  return ok ? Seconds(start) : -1;
}

bool RegistrationRow(int small, int large) {
  const double a = RegistrationSeconds(small);
  const double b = RegistrationSeconds(large);
  if (a < 0 || b < 0) return false;
  const double perSmall = a * 1e9 / small, perLarge = b * 1e9 / large;
  bench::Row("9",
             "data type registrations: " + std::to_string(large) + " vs " +
                 std::to_string(small),
             bench::Nanoseconds(perLarge) + "/type",
             bench::Nanoseconds(perSmall), perLarge / perSmall, "<= 1.5",
             perLarge <= 1.5 * perSmall);
  return true;
}

// The peak resident memory of a process that only runs the chain.
long PeakKilobytes(int blocks) {
  const pid_t child = fork();
  if (child == 0) {
    runner::ModelFile file;
    runner::ModelError error;
    runner::RunOptions options;
    options.steps = 10;
    options.moduleDirs = {ORVANE_BENCH_MODULE_DIR};
    runner::RunReport report;
    const bool ok = runner::ReadModelFile(ChainText(blocks), &file, &error) &&
                    runner::RunModel(file, options, &report, &error) &&
                    report.stepsRun == 10;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || wait4(child, &status, 0, &usage) != child ||
      !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char **argv) {
  bool brief = false;
  for (int i = 1; i < argc; ++i) brief |= std::strcmp(argv[i], "--brief") == 0;
  if (argc == 4 && std::strcmp(argv[1], "--chain") == 0)
    return ChainRows(std::atoi(argv[2]), std::atoi(argv[3]), 5) ? 0 : 1;
  // While this process is still small.
  const int peakBlocks = brief ? 10001 : 100001;
  const long peak = PeakKilobytes(peakBlocks);
  if (peak < 0) return 1;
  const double perBlock = peak * 1024.0 / peakBlocks;
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.0f B/block", perBlock);
  bench::Row("9",
             "wired chain N=" + std::to_string(peakBlocks) + ", peak RSS alone",
             figure, std::to_string(peak / 1024) + " MiB in all", -1,
             "<= 1500 B", perBlock <= 1500);

  const int runs = brief ? 1 : 5;
  if (!ChainRows(101, brief ? 10 : 1000, runs) ||
      !ChainRows(10001, brief ? 10 : 1000, brief ? 1 : 3))
    return 1;
  if (!brief && !ChainRows(100001, 10, 3)) return 1;
  if (!ChainRows(101, 10, runs)) return 1;
  if (!SolverRows(brief ? 101 : 1001, brief ? 10 : 200)) return 1;
  if (!StepsRow(brief ? 1000 : 1000, brief ? 20000 : 1000000)) return 1;
  if (!RegistrationRow(brief ? 1000 : 10000, brief ? 4000 : 40000)) return 1;
  return 0;
}
