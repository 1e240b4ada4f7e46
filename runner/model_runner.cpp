#include "runner/model_runner.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>

#include "runner/matlab_literal.h"
#include "runner/registry_report.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace simhost {

namespace {

#if defined(_WIN32)
#if defined(_WIN64)
constexpr const char *kModuleSuffix = ".mexw64";
#else
constexpr const char *kModuleSuffix = ".mexw32";
#endif
#else
constexpr const char *kModuleSuffix = ".so";
#endif

// Whether anything is at path; never opens it, since opening a FIFO waits
// for a writer. Loading says what a path that is no regular file holds.
bool Exists(const std::string &path) {
  std::error_code error;
  return std::filesystem::status(path, error).type() !=
             std::filesystem::file_type::not_found &&
         !error;
}

bool HasSuffix(const std::string &text, const std::string &suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsAbsolute(const std::string &path) {
  return !path.empty() && (path[0] == '/' || path[0] == '\\' ||
                           (path.size() > 1 && path[1] == ':'));
}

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

  bool load(const RunOptions &options, std::string *error) {
    for (const BlockLine &line : file_.blocks) {
      const std::string path = ResolveModule(line.module, options);
      if (path.empty()) {
        *error = "line " + std::to_string(line.line) + ": no module " +
                 line.module + kModuleSuffix + " in the module directories";
        return false;
      }
      Module *module = nullptr;
      try {
        module = &model_.loadModule(path);
      } catch (const std::runtime_error &e) {
        *error = "line " + std::to_string(line.line) + ": " + e.what();
        return false;
      }
      std::vector<mxArray *> params;
      std::string parseError;
      std::string ended;
      try {
        ended = embedded::runCall(
            [&] {
              if (!ParseMatlabValues(line.params, &params, &parseError)) return;
              model_.addBlock(
                  line.name, *module,
                  std::vector<const mxArray *>(params.begin(), params.end()));
            },
            true);
      } catch (const std::bad_alloc &) {
        ended = "Out of memory";
      }
      embedded::endCall();
      if (!ended.empty()) parseError = ended;
      if (!parseError.empty()) {
        *error = "line " + std::to_string(line.line) + ": " +
                 ColumnOnLine(parseError, line.paramsColumn);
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

    // Every block whose sizes call ran is terminated, also after an error
    // and also when that call itself ended in one (it may have created
    // what its terminate releases), so that what the blocks created is
    // released.
    report_.terminated = true;
    for (auto &block : model_.blocks()) {
      if (!block->sizesCalled()) continue;
      if (!model_.methodCall(*block, SS_CALL_TERMINATE)) {
        addError("terminate");
        report_.terminated = false;
      }
    }
    takeConsole("terminate");
    report_.afterTerminate = DescribeRegistry(model_);
  }

 private:
  // A column from the parameter parser, counted on the block's line.
  static std::string ColumnOnLine(const std::string &error, int offset) {
    int column = 0;
    if (std::sscanf(error.c_str(), "column %d:", &column) != 1) return error;
    const std::size_t rest = error.find(':');
    return "column " + std::to_string(column + offset - 1) + error.substr(rest);
  }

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

const char *ModuleSuffix() { return kModuleSuffix; }

std::string ResolveModule(const std::string &module,
                          const RunOptions &options) {
  std::vector<std::string> candidates;
  const bool isPath = module.find_first_of("/\\") != std::string::npos;
  const std::string file =
      HasSuffix(module, kModuleSuffix) ? module : module + kModuleSuffix;
  if (isPath) {
    const std::string base = IsAbsolute(module) ? "" : options.modelDir + "/";
    candidates = {base + module, base + file};
  } else {
    for (const std::string &dir : options.moduleDirs)
      candidates.push_back(dir + "/" + file);
  }
  for (const std::string &candidate : candidates)
    if (Exists(candidate)) return candidate;
  return std::string();
}

bool RunModel(const ModelFile &file, const RunOptions &options,
              RunReport *report, std::string *error) {
  *report = RunReport();
  embedded::clearConsole();
  try {
    Run run(file, report);
    if (!run.load(options, error)) return false;
    run.run(options.steps);
  } catch (const std::runtime_error &e) {
    *error = e.what();
    return false;
  } catch (const std::bad_alloc &) {
    *error = "out of memory";
    return false;
  }
  return true;
}

}  // namespace simhost
