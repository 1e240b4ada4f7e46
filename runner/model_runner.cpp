#include "runner/model_runner.h"

#include <cstdio>
#include <stdexcept>

#include "runner/matlab_literal.h"
#include "runner/module_search.h"
#include "runner/registry_report.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace simhost {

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
  for (int port = 0; port < block.numInputPorts(); ++port) {
    PortReport p = DescribePort(model, port, block.input(port));
    p.directFeedthrough = block.input(port).directFeedThrough != 0;
    r.inputs.push_back(p);
  }
  for (int port = 0; port < block.numOutputPorts(); ++port)
    r.outputs.push_back(DescribePort(model, port, block.output(port)));
  for (int i = 0; settled && i < S->sampleTimes.count; ++i)
    r.sampleTimes.emplace_back(S->sampleTimes.sampleTimes[i],
                               S->sampleTimes.offsetTimes[i]);
  return r;
}

class Run {
 public:
  Run(const ModelFile &file, RunReport *report)
      : file_(file), report_(*report), model_(file.name) {}

  bool load(const RunOptions &options, ModelError *error) {
    for (const BlockLine &line : file_.blocks) {
      const std::vector<std::string> candidates =
          ModuleCandidates(line.module, options.moduleDirs, options.modelDir);
      const std::string path = FindModule(candidates);
      if (path.empty()) {
        *error = {0, 0,
                  "block " + line.name + ": " +
                      ModuleNotFound(line.module, candidates)};
        return false;
      }
      Module *module = nullptr;
      try {
        module = &model_.loadModule(path);
      } catch (const std::runtime_error &e) {
        *error = {0, 0, "block " + line.name + ": " + e.what()};
        return false;
      }
      std::vector<mxArray *> params;
      LiteralError parseError;
      bool parsed = true;
      const std::string ended = embedded::runCall(
          [&] {
            parsed = ParseMatlabValues(line.params, &params, &parseError);
            if (!parsed) return;
            model_.addBlock(
                line.name, *module,
                std::vector<const mxArray *>(params.begin(), params.end()));
          },
          true);
      embedded::endCall();
      if (!ended.empty()) {
        *error = {0, 0, "block " + line.name + ": " + ended};
        return false;
      }
      if (!parsed) {
        *error = ErrorInParams(line, parseError.column - 1, parseError.message);
        return false;
      }
    }
    return true;
  }

  void run(int steps) {
    report_.model = model_.name();
    report_.steps = steps;
    report_.compiled = model_.compile();
    if (!report_.compiled) addError("compile");
    takeConsole("compile");
    report_.afterCompile = DescribeRegistry(model_);
    bool settled = true;
    for (std::size_t i = 0; i < file_.blocks.size(); ++i) {
      Block &block = *model_.blocks()[i];
      if (!report_.compiled && report_.errors.front().block == block.path())
        settled = false;
      report_.blocks.push_back(
          DescribeBlock(model_, block, file_.blocks[i], settled));
    }

    bool ok = report_.compiled;
    for (int step = 0; ok && step < steps; ++step) {
      for (auto &block : model_.blocks())
        if (ok && !model_.methodCall(*block, SS_CALL_OUTPUTS)) {
          addError("simulate");
          ok = false;
        }
      if (ok) ++report_.stepsRun;
    }
    takeConsole("simulate");

    // Every block whose sizes call ran is terminated, also after an error,
    // so that what the blocks created is released.
    report_.terminated = true;
    for (auto &block : model_.blocks()) {
      if (block->sizesResult().empty()) continue;
      if (!model_.methodCall(*block, SS_CALL_TERMINATE)) {
        addError("terminate");
        report_.terminated = false;
      }
    }
    takeConsole("terminate");
    report_.afterTerminate = DescribeRegistry(model_);
  }

 private:
  void addError(const std::string &phase) {
    ErrorReport e{phase, "", model_.error()};
    for (auto &block : model_.blocks()) {
      const std::string prefix = block->path() + ": ";
      if (e.message.compare(0, prefix.size(), prefix) == 0) {
        e.block = block->path();
        e.message = e.message.substr(prefix.size());
        break;
      }
    }
    report_.errors.push_back(e);
    model_.clearError();
  }

  void takeConsole(const std::string &phase) {
    const std::string text = embedded::takeConsole();
    if (!text.empty()) report_.console.push_back({phase, text});
  }

  const ModelFile &file_;
  RunReport &report_;
  Model model_;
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
  embedded::clearConsole();
  try {
    Run run(file, report);
    if (!run.load(options, error)) return false;
    run.run(options.steps);
  } catch (const std::runtime_error &e) {
    *error = {0, 0, e.what()};
    return false;
  }
  return true;
}

}  // namespace simhost
