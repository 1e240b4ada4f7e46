// Runs a model described by a model file on the stand-in host: loads each
// block's module, compiles, simulates for some steps and terminates, as the
// real host does, and reports what each block declared, the registry at the
// end of compilation and after termination, console lines and errors.
#ifndef ORVANE_RUNNER_MODEL_RUNNER_H
#define ORVANE_RUNNER_MODEL_RUNNER_H

#include <string>
#include <utility>
#include <vector>

#include "runner/model_file.h"
#include "runner/module_search.h"
#include "runner/registry_report.h"

namespace simhost {

struct PortReport {
  int port = 0;
  int width = 0;
  std::vector<int> dims;  // when the host was given a shape
  int dataType = 0;
  std::string dataTypeName;
  bool directFeedthrough = false;  // inputs only
};

struct BlockReport {
  std::string path;
  std::string module;  // as the model file names it
  std::string sfunction;
  bool compiled = false;  // its sizes call ran
  int parameters = 0;
  std::vector<PortReport> inputs;
  std::vector<PortReport> outputs;
  std::vector<std::pair<double, double>> sampleTimes;  // period, offset
};

struct ErrorReport {
  std::string phase;  // "compile", "simulate" or "terminate"
  std::string block;
  std::string message;
};

struct ConsoleReport {
  std::string phase;
  std::string text;
};

struct RunReport {
  std::string model;
  int steps = 0;
  std::vector<BlockReport> blocks;
  bool compiled = false;
  RegistryReport afterCompile;
  int stepsRun = 0;
  bool terminated = false;
  RegistryReport afterTerminate;
  std::vector<ErrorReport> errors;
  std::vector<ConsoleReport> console;
};

struct RunOptions {
  int steps = 1;
  // Where module names are looked up, in order.
  std::vector<std::string> moduleDirs;
  // The model file's directory: module paths are relative to it.
  std::string modelDir = ".";
};

// The module file a model file's module text names; empty when none exists.
std::string ResolveModule(const std::string &module, const RunOptions &options);

// False with the refusal in *error when a module cannot be found or loaded
// (no position; the message names the block) or a block's parameters are
// not MATLAB literals (at their position); nothing runs then. Otherwise the
// report holds the run, errors included.
bool RunModel(const ModelFile &file, const RunOptions &options,
              RunReport *report, ModelError *error);

std::string FormatTextReport(const RunReport &report);
std::string FormatJsonReport(const RunReport &report);

}  // namespace simhost

#endif
