#include "runner/model_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "host/builtin_types.h"
#include "runner/matlab_literal.h"
#include "runner/module_search.h"
#include "runner/registry_report.h"
#include "runner/utf8.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/number_text.h"
#include "standin/simhost/sim_host.h"

namespace runner {

using simhost::Block;
using simhost::Connection;
using simhost::Module;

namespace {

template <typename Port>
PortReport DescribePort(Model &model, int index, const Port &port) {
  PortReport r;
  r.port = index;
  r.width = port.width;
  for (int i = 0; i < port.numDims && i < 2; ++i)
    r.dims.push_back(port.dims[i]);
  r.dataType = port.dataType;
  r.dataTypeName = model.typeName(port.dataType);
  return r;
}

// The declarations only the real platform acts on, by the names blocks
// write them with.
std::vector<std::string> Declarations(const ssDeclarations &d) {
  static const char *const kCompliance[] = {
      "USE_DEFAULT_SIM_STATE", "HAS_NO_SIM_STATE", "DISALLOW_SIM_STATE",
      "USE_CUSTOM_SIM_STATE"};
  static const char *const kInheritance[] = {
      "USE_DEFAULT_FOR_DISCRETE_INHERITANCE",
      "DISALLOW_SAMPLE_TIME_INHERITANCE",
      "USE_DISCRETE_SAMPLE_TIME_INHERITANCE"};
  const auto name = [](const char *const *names, int count, int value) {
    return value >= 0 && value < count ? std::string(names[value])
                                       : std::to_string(value);
  };
  std::vector<std::string> out;
  if (d.declared & SS_DECLARED_MODEL_REFERENCE_INHERITANCE)
    out.push_back("model reference sample time inheritance " +
                  name(kInheritance, 3, d.modelReferenceInheritance));
  if (d.declared & SS_DECLARED_SIM_STATE_COMPLIANCE)
    out.push_back("sim state compliance " +
                  name(kCompliance, 4, d.simStateCompliance));
  if (d.declared & SS_DECLARED_RUN_TIME_PARAMS)
    out.push_back("run-time parameters " + std::to_string(d.runTimeParams));
  if (d.declared & SS_DECLARED_MODEL_INFO)
    out.push_back("model information registered");
  if (d.declared & SS_DECLARED_SIM_STATE_VISIBILITY)
    out.push_back("sim state visibility " +
                  std::to_string(d.simStateVisibility));
  if (d.declared & SS_DECLARED_MULTIPLE_EXEC_INSTANCES)
    out.push_back(std::string("multiple exec instances ") +
                  (d.multipleExecInstances ? "supported" : "not supported"));
  if (d.declared & SS_DECLARED_SKIP_CONT_STATES_CHECK)
    out.push_back(std::string("continuous states consistency check ") +
                  (d.skipContStatesConsistencyCheck ? "skipped" : "kept"));
  if (d.declared & SS_DECLARED_ARRAY_LAYOUT) {
    static const char *const kLayouts[] = {"SS_UNSPECIFIED", "SS_COLUMN_MAJOR",
                                           "SS_ROW_MAJOR", "SS_ALL"};
    out.push_back("array layout for code generation " +
                  name(kLayouts, 4, d.arrayLayout));
  }
  return out;
}

// What the block declared of an output's buffer reuse.
void OutputDeclarations(int port, uint_T attributes,
                        std::vector<std::string> *out) {
  static const char *const kOptimOpts[] = {
      "SS_NOT_REUSABLE_AND_GLOBAL", "SS_REUSABLE_AND_LOCAL",
      "SS_REUSABLE_AND_GLOBAL", "SS_NOT_REUSABLE_AND_LOCAL"};
  const std::string output = "output " + std::to_string(port) + " ";
  if (attributes & SS_OUTPUT_ATTR_OPTIM_DECLARED)
    out->push_back(output + "optimisation options " +
                   kOptimOpts[(attributes & SS_PORT_ATTR_OPTIM_MASK) >>
                              SS_PORT_ATTR_OPTIM_SHIFT]);
  if (attributes & SS_OUTPUT_ATTR_REUSABLE_DECLARED)
    out->push_back(output + (attributes & SS_OUTPUT_ATTR_REUSABLE
                                 ? "reusable"
                                 : "not reusable"));
}

std::vector<DWorkReport> DescribeDWork(Model &model, SimStruct *S) {
  static const char *const kUsages[] = {"work", "discrete state", "scratch",
                                        "mode"};
  std::vector<DWorkReport> out;
  for (int_T i = 0; i < S->numDWork && S->dworkRecords != nullptr; ++i) {
    const ssDWorkRecord &r = S->dworkRecords[i];
    DWorkReport d;
    d.index = i;
    d.name = r.name != nullptr ? r.name : "";
    d.width = r.width;
    d.dataType = r.dataType;
    d.dataTypeName = model.typeName(r.dataType);
    d.complex = r.complexSignal != 0;
    d.usage = r.usage >= 0 && r.usage < 4 ? kUsages[r.usage]
                                          : "use " + std::to_string(r.usage);
    out.push_back(std::move(d));
  }
  return out;
}

// settled: the host's compilation passed the block, so its sample times
// are set.
BlockReport DescribeBlock(Model &model, Block &block, const BlockLine &line,
                          bool settled) {
  BlockReport r;
  SimStruct *S = block.record();
  r.path = block.path();
  r.module = line.module;
  r.sfunction = S->modelName;
  r.compiled = !block.sizesResult().empty();
  r.parameters = S->sfcnParams.count;
  if (!r.compiled) return r;
  r.inputs.reserve(static_cast<std::size_t>(block.numInputPorts()));
  r.outputs.reserve(static_cast<std::size_t>(block.numOutputPorts()));
  for (int port = 0; port < block.numInputPorts(); ++port) {
    PortReport p = DescribePort(model, port, block.input(port));
    p.directFeedthrough = block.input(port).directFeedThrough != 0;
    r.inputs.push_back(std::move(p));
  }
  for (int port = 0; port < block.numOutputPorts(); ++port)
    r.outputs.push_back(DescribePort(model, port, block.output(port)));
  r.declarations = Declarations(S->declarations);
  for (int port = 0; port < block.numOutputPorts(); ++port)
    OutputDeclarations(port, block.output(port).attributes, &r.declarations);
  r.dwork = DescribeDWork(model, S);
  for (int i = 0; settled && i < S->sampleTimes.count; ++i)
    r.sampleTimes.emplace_back(S->sampleTimes.sampleTimes[i],
                               S->sampleTimes.offsetTimes[i]);
  return r;
}

// The first of a block's dialog parameters that its bytes take past the
// model's memory budget, with what was in use before it; index -1 when all
// fit.
struct Overspend {
  int index = -1;
  std::uint64_t bytes = 0;
  std::uint64_t inUse = 0;
  bool fromFile = true;  // the model file's value, not --set's
};

Overspend Overspent(std::uint64_t inUse,
                    const std::vector<std::uint64_t> &bytes) {
  Overspend over;
  for (std::size_t p = 0; p < bytes.size(); ++p) {
    if (inUse <= simhost::kMaxModelBytes &&
        bytes[p] <= simhost::kMaxModelBytes - inUse) {
      inUse += bytes[p];
      continue;
    }
    over.index = static_cast<int>(p);
    over.bytes = bytes[p];
    over.inUse = inUse;
    break;
  }
  return over;
}

class Run {
 public:
  Run(const ModelFile &file, const RunOptions &options, RunReport *report)
      : file_(file), options_(options), report_(*report), model_(file.name) {
    // The report never shows what the host's optional entries were given.
    model_.recordServiceCalls = false;
  }

  bool load(ModelError *error) {
    const RunOptions &options = options_;
    const std::size_t count = file_.blocks.size();
    std::unordered_map<std::string, Module *> loaded;
    for (std::size_t i = 0; i < count; ++i) {
      const BlockLine &line = file_.blocks[i];
      tell("loading", i, count, "blocks");
      // A module text is looked up once: the blocks of a large model name
      // few modules, and each search asks the file system for every
      // candidate.
      Module *&module = loaded[line.module];
      if (module == nullptr) {
        const std::vector<std::string> candidates =
            ModuleCandidates(line.module, options.moduleDirs, options.modelDir);
        const std::string path = FindModule(candidates);
        if (path.empty()) {
          *error = {0, 0,
                    "block " + line.name + ": " +
                        ModuleNotFound(line.module, candidates)};
          return false;
        }
        try {
          module = &model_.loadModule(path);
        } catch (const std::runtime_error &e) {
          *error = {0, 0, "block " + line.name + ": " + e.what()};
          return false;
        }
      }
      std::vector<mxArray *> params;
      std::vector<LiteralSize> sizes;
      LiteralError parseError;
      bool parsed = true;
      std::string ended, setError;
      Overspend over;
      try {
        ended = embedded::RunCall(
            [&] {
              // The model's memory budget holds the parameters as the block
              // keeps them: measured before they are made, and again once
              // --set has had its say.
              const std::uint64_t inUse = model_.parameterBytes();
              const std::uint64_t room = inUse < simhost::kMaxModelBytes
                                             ? simhost::kMaxModelBytes - inUse
                                             : 0;
              parsed = ParseMatlabValuesWithin(line.params, room, &params,
                                               &sizes, &parseError);
              if (!parsed) return;
              std::vector<std::uint64_t> bytes;
              for (const LiteralSize &size : sizes) bytes.push_back(size.bytes);
              if (params.size() < sizes.size()) {
                over = Overspent(inUse, bytes);
                return;
              }
              const std::vector<mxArray *> fromFile = params;
              if (!ApplyParameterSets(options.parameterSets, line.name, &params,
                                      &setError))
                return;
              for (std::size_t p = 0; p < params.size(); ++p)
                bytes[p] = embedded::ArrayBytes(params[p]);
              over = Overspent(inUse, bytes);
              if (over.index >= 0) {
                over.fromFile = params[over.index] == fromFile[over.index];
                return;
              }
              model_.addBlockTakingParameters(line.name, *module,
                                              std::move(params));
            },
            true);
      } catch (const std::bad_alloc &) {
        ended = "Out of memory";
      }
      embedded::EndCall();
      if (!ended.empty()) {
        *error = {0, 0, "block " + line.name + ": " + ended};
        return false;
      }
      if (!parsed) {
        *error = ErrorInParams(line, parseError.column - 1, parseError.message);
        return false;
      }
      if (!setError.empty()) {
        *error = {0, 0, setError};
        return false;
      }
      if (over.index >= 0) {
        const std::string message =
            "block " + line.name + ": " +
            simhost::PastModelBudget(
                "dialog parameter " + std::to_string(over.index), over.bytes,
                over.inUse);
        *error =
            over.fromFile
                ? ErrorInParams(line, sizes[over.index].column - 1, message)
                : ModelError{0, 0, message};
        return false;
      }
    }
    return true;
  }

  // Every block that --set and --tune name is one of the model's, and each
  // tune's value a literal; the tunes in the order of their times.
  bool namesBlocks(const RunOptions &options, ModelError *error) {
    tunes_ = options.tunes;
    std::stable_sort(tunes_.begin(), tunes_.end(),
                     [](const ParameterSet &a, const ParameterSet &b) {
                       return a.time < b.time;
                     });
    for (const ParameterSet &set : tunes_) {
      mxArray *value = nullptr;
      std::string refused;
      embedded::RunCall([&] { ParseParameterValue(set, &value, &refused); },
                        true);
      embedded::EndCall();
      if (!refused.empty()) {
        *error = {0, 0, "--tune " + refused};
        return false;
      }
    }
    for (const auto *sets : {&options.parameterSets, &options.tunes})
      for (const ParameterSet &set : *sets)
        if (indexOf(set.block) < 0) {
          *error = {0, 0,
                    std::string(sets == &options.tunes ? "--tune " : "--set ") +
                        set.text + ": the model has no block " + set.block};
          return false;
        }
    return true;
  }

  // The model file's lines between its blocks, by block index.
  bool connect(ModelError *error) {
    model_.connections.reserve(file_.connections.size());
    for (const ConnectLine &line : file_.connections) {
      Connection c;
      c.fromBlock = indexOf(line.from);
      c.toBlock = indexOf(line.to);
      c.fromPort = line.fromPort;
      c.toPort = line.toPort;
      c.at = line.at;
      c.fromAt = line.fromPortAt;
      c.toAt = line.toPortAt;
      if (c.fromBlock < 0 || c.toBlock < 0) {
        *error = {line.at.line, line.at.column,
                  "the connection names no block of the model"};
        return false;
      }
      model_.connections.push_back(c);
    }
    return true;
  }

  // The traced ports, once the compilation settled them.
  bool prepareTraces(const RunOptions &options, ModelError *error) {
    for (const std::string &trace : options.traces) {
      const std::size_t colon = trace.rfind(':');
      const int block =
          colon == std::string::npos ? -1 : indexOf(trace.substr(0, colon));
      int port = -1;
      if (colon != std::string::npos &&
          std::sscanf(trace.c_str() + colon + 1, "%d", &port) != 1)
        port = -1;
      if (block < 0) {
        *error = {0, 0, "--trace " + trace + ": the model has no such block"};
        return false;
      }
      TraceReport t;
      t.block = model_.blocks()[block]->path();
      t.name = trace;
      t.port = port;
      report_.traces.push_back(t);
      traceBlocks_.push_back(block);
    }
    return true;
  }

  void run(const RunOptions &options) {
    const std::size_t count = model_.blocks().size();
    report_.model = model_.name();
    report_.steps = options.steps;
    // The steps as the blocks' final time counts them; a stop time gives
    // that time itself.
    const bool bySteps = options.settings.stopTime < 0.0 &&
                         !simhost::IsVariableStep(options.settings.solver);
    report_.wired = !model_.connections.empty();
    report_.connections.reserve(model_.connections.size());
    for (const Connection &c : model_.connections)
      report_.connections.push_back(
          {model_.blocks()[c.fromBlock]->path(), c.fromPort,
           model_.blocks()[c.toBlock]->path(), c.toPort});
    model_.settings = options.settings;
    model_.callMark = options.callMark;
    stage(RunStage::Started);
    model_.settings.steps = bySteps ? options.steps : -1;
    model_.probeFirstOutputs = options.check;
    if (options.progress)
      model_.compileProgress = [&](std::size_t done) {
        tell("compiling", done, count, "blocks");
      };
    tell("compiling", 0, count, "blocks");
    report_.compiled = model_.compile();
    takeFailures();
    report_.stepSize = model_.stepSize();
    report_.solver = simhost::SolverName(options.settings.solver);
    report_.variableStep = simhost::IsVariableStep(options.settings.solver);
    report_.givenStopTime = options.settings.stopTime;
    int steps = options.steps;
    bool runnable = true;
    if (report_.variableStep) {
      const simhost::SimulationSettings &given = options.settings;
      report_.relTol = given.relTol;
      report_.absTol = given.absTol;
      report_.maxStep =
          given.maxStep > 0.0 ? given.maxStep : given.stopTime / 50.0;
      report_.initialStep = given.initialStep;
      steps = 0;
    } else if (report_.givenStopTime >= 0.0) {
      // The steps a stop time gives at the step size the model settled.
      const long long count = report_.compiled ? model_.stepsToStopTime() : 0;
      if (count > kMaxRunSteps) {
        report_.errors.push_back(
            {"simulate", "",
             "the stop time " + simhost::NumberText(report_.givenStopTime, 12) +
                 " at step size " + simhost::NumberText(report_.stepSize, 12) +
                 " takes " + std::to_string(count) +
                 " steps; the runner takes at most " +
                 std::to_string(kMaxRunSteps)});
        runnable = false;
      }
      steps = static_cast<int>(std::min(count, kMaxRunSteps));
    }
    report_.steps = steps;
    if (report_.compiled && report_.wired) {
      const std::vector<int> order = model_.runOrder();
      report_.runOrder.reserve(order.size());
      for (int b : order)
        report_.runOrder.push_back(model_.blocks()[b]->path());
    }
    for (const std::string &input : model_.unconnectedInputs())
      report_.warnings.push_back(input + " is not connected and reads zero");
    for (const std::string &text : model_.notHonoured())
      report_.warnings.push_back(text);
    for (std::size_t i = 0; report_.compiled && i < report_.traces.size();
         ++i) {
      const TraceReport &t = report_.traces[i];
      if (t.port < 0 ||
          t.port >= model_.blocks()[traceBlocks_[i]]->numOutputPorts())
        report_.warnings.push_back("--trace " + t.name + ": " + t.block +
                                   " has no such output port; nothing is "
                                   "recorded");
    }
    takeConsole("compile");
    report_.afterCompile = DescribeRegistry(model_);
    report_.blocks.reserve(file_.blocks.size());
    for (std::size_t i = 0; i < file_.blocks.size(); ++i) {
      Block &block = *model_.blocks()[i];
      report_.blocks.push_back(DescribeBlock(model_, block, file_.blocks[i],
                                             block.sampleTimesSet()));
      if (report_.wired && report_.compiled)
        report_.blocks.back().resolvedSampleTimes =
            model_.resolvedSampleTimes(static_cast<int>(i));
    }

    stage(RunStage::Compiled);

    bool ok = report_.compiled && runnable && tunable() && model_.start();
    // A fixed-step run takes its steps; a variable-step one major steps
    // until the one at the stop time.
    for (int step = 0; ok; ++step) {
      if (report_.variableStep) {
        if (model_.finished()) break;
        const double stop = options.settings.stopTime;
        tell("simulating",
             static_cast<std::size_t>(
                 stop > 0.0 ? 100.0 * model_.stepTime(step) / stop : 0.0),
             100, "% of the stop time");
      } else {
        if (step >= steps) break;
        tell("simulating", static_cast<std::size_t>(step),
             static_cast<std::size_t>(steps), "steps");
      }
      const double t = model_.stepTime(step);
      ok = tune(step) && model_.step(step, [&] { recordTraces(step); });
      if (ok) {
        ++report_.stepsRun;
        report_.endTime = t;
      }
      stage(RunStage::Stepped);
      // The step a block asked to be the last.
      if (ok && model_.stopRequestedBy() >= 0) {
        report_.stopRequestedBy =
            model_.blocks()[model_.stopRequestedBy()]->path();
        report_.stopTime = model_.stepTime(model_.stopStep());
        break;
      }
    }
    if (report_.variableStep) {
      report_.steps = report_.stepsRun;
      if (const simhost::SolverStatistics *stats = model_.solverStatistics())
        report_.statistics = *stats;
    }
    for (std::size_t i = tunesDone_; ok && i < tunes_.size(); ++i)
      report_.warnings.push_back("--tune " + tunes_[i].text +
                                 ": the run ended before its time; nothing "
                                 "changed");
    takeFailures();
    takeConsole("simulate");

    // Every block whose sizes call ran is terminated, also after an error,
    // so that what the blocks created is released.
    model_.terminateProgress = [&](std::size_t done) {
      tell("terminating", done, count, "blocks");
      if (options_.checkpoint) {
        takeFailures();
        stage(RunStage::Terminating);
      }
    };
    report_.terminated = model_.terminate();
    takeFailures();
    takeConsole("terminate");
    report_.afterTerminate = DescribeRegistry(model_);
    // While every module is still loaded.
    report_.checked = options.check;
    if (options.check) report_.findings = CheckWhatBlocksLeft(model_, report_);
    stage(RunStage::Ended);
  }

 private:
  void stage(RunStage at) {
    if (options_.checkpoint) options_.checkpoint(report_, at);
  }

  void tell(const char *phase, std::size_t done, std::size_t total,
            const char *unit) {
    if (options_.progress) options_.progress(phase, done, total, unit);
  }

  // A tune of a parameter the block declared not tunable ends the run
  // before it starts, as the host refuses the change.
  bool tunable() {
    bool ok = true;
    for (const ParameterSet &set : tunes_) {
      Block &block = *model_.blocks()[indexOf(set.block)];
      if (!simhost::ParameterTunable(block, set.index))
        ok = simhost::ChangeParameter(block, set.index, nullptr, 0.0) && ok;
    }
    takeFailures();
    return ok;
  }

  // The tunes whose time the step has reached, before its outputs.
  bool tune(int step) {
    const double t = model_.stepTime(step);
    for (; tunesDone_ < tunes_.size(); ++tunesDone_) {
      const ParameterSet &set = tunes_[tunesDone_];
      if (t < set.time - 1e-9 * std::max(1.0, std::fabs(set.time))) break;
      mxArray *value = nullptr;
      std::string refused;
      embedded::RunCall([&] { ParseParameterValue(set, &value, &refused); },
                        true);
      if (value == nullptr ||
          !simhost::ChangeParameter(*model_.blocks()[indexOf(set.block)],
                                    set.index, value, set.time)) {
        embedded::EndCall();
        return false;
      }
      embedded::EndCall();
    }
    return true;
  }

  // The first block of that name, or -1; the names are indexed on first
  // use, so that a model's connections do not each walk its blocks.
  int indexOf(const std::string &name) {
    if (blockIndex_.empty()) {
      blockIndex_.reserve(file_.blocks.size());
      for (std::size_t i = 0; i < file_.blocks.size(); ++i)
        blockIndex_.emplace(file_.blocks[i].name, static_cast<int>(i));
    }
    auto it = blockIndex_.find(name);
    return it != blockIndex_.end() ? it->second : -1;
  }

  // Each traced port's elements as numbers, after the step's outputs; a
  // port the block does not have, or of a type without numbers, records
  // nothing.
  void recordTraces(int step) {
    if (report_.traces.empty() || tracesFull_) return;
    // What is kept grows with the steps: bounded, and said when cut.
    // The ports as the host compiled them: a block may have changed its
    // record since.
    std::size_t cells = report_.traces.size();
    for (std::size_t i = 0; i < report_.traces.size(); ++i) {
      ssCompiledPort out{};
      const void *signal = nullptr;
      if (model_.compiledOutput(traceBlocks_[i], report_.traces[i].port, &out,
                                &signal))
        cells += static_cast<std::size_t>(std::max(0, out.width));
    }
    if (traceCells_ + cells > kMaxTraceValues) {
      tracesFull_ = true;
      report_.warnings.push_back(
          "traces stop after " + std::to_string(report_.times.size()) +
          " steps: the runner keeps at most " +
          std::to_string(kMaxTraceValues) + " traced values");
      return;
    }
    traceCells_ += cells;
    report_.times.push_back(model_.stepTime(step));
    for (std::size_t i = 0; i < report_.traces.size(); ++i) {
      TraceReport &trace = report_.traces[i];
      std::vector<double> values;
      ssCompiledPort out{};
      const void *signal = nullptr;
      if (model_.compiledOutput(traceBlocks_[i], trace.port, &out, &signal))
        for (int e = 0; signal != nullptr && e < out.width; ++e)
          values.push_back(elementValue(signal, out.dataType, e) +
                           0.0);  // -0 shows as 0
      trace.values.push_back(values);
    }
  }

  static double elementValue(const void *signal, DTypeId type, int e) {
    const orvane::types::BuiltinType *builtin =
        orvane::types::FindBuiltinType(type);
    double value = std::nan("");  // a registered type's elements are opaque
    if (builtin != nullptr)
      orvane::types::LoadBuiltinElement(
          type, static_cast<const char *>(signal) + e * builtin->size, &value);
    return value;
  }

  // The host's failures since the last look, as the report shows them.
  void takeFailures() {
    const std::vector<simhost::Failure> &failures = model_.failures();
    for (; failuresTaken_ < failures.size(); ++failuresTaken_) {
      const simhost::Failure &f = failures[failuresTaken_];
      ErrorReport e;
      e.phase = simhost::PhaseName(f.phase);
      if (f.block >= 0 && f.block < static_cast<int>(model_.blocks().size()))
        e.block = model_.blocks()[f.block]->path();
      e.message = f.message;
      e.method = f.method != nullptr ? f.method : "";
      e.line = f.at.line;
      e.column = f.at.column;
      e.inModelFile = f.origin == simhost::FailureOrigin::Description;
      report_.errors.push_back(std::move(e));
    }
  }

  void takeConsole(const std::string &phase) {
    const std::string text = embedded::TakeConsole();
    if (text.empty()) return;
    ConsoleReport console{phase, "", 0};
    console.text = Utf8Repaired(text, &console.replacedBytes);
    report_.console.push_back(std::move(console));
  }

  const ModelFile &file_;
  const RunOptions &options_;
  RunReport &report_;
  Model model_;
  std::vector<int> traceBlocks_;
  std::vector<ParameterSet> tunes_;  // by time
  std::size_t tunesDone_ = 0;
  std::size_t failuresTaken_ = 0;
  std::size_t traceCells_ = 0;  // values and steps kept in the traces
  bool tracesFull_ = false;
  // Keyed by the model file's own names, which outlive the run.
  std::unordered_map<std::string_view, int> blockIndex_;
};

}  // namespace

std::string ResolveModule(const std::string &module,
                          const RunOptions &options) {
  return FindModule(
      ModuleCandidates(module, options.moduleDirs, options.modelDir));
}

bool RunModel(const ModelFile &file, const RunOptions &options,
              RunReport *report, ModelError *error) {
  *report = RunReport();
  embedded::ClearConsole();
  try {
    Run run(file, options, report);
    if (!run.namesBlocks(options, error) || !run.load(error) ||
        !run.connect(error) || !run.prepareTraces(options, error))
      return false;
    run.run(options);
  } catch (const std::runtime_error &e) {
    *error = {0, 0, e.what()};
    return false;
  } catch (const std::bad_alloc &) {
    *error = {0, 0, "out of memory"};
    return false;
  }
  return true;
}

}  // namespace runner
