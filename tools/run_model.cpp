// The model runner: compiles, simulates and terminates a model of blocks
// described in a model file on the stand-in host, and reports each block's
// declared interface, the registry, console lines and errors.
//
//   orvane_run_model [--json] [--steps N] [--modules DIR]... MODEL
//
// Module names are looked up in each --modules directory, then beside the
// model file, then in the modules directory that comes with the runner.
// Exit status: 0 the model ran, 1 an error ended it, 2 the model could not
// be run (bad arguments, model file, module or parameters).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "runner/model_runner.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

const char *const kUsage =
    "usage: orvane_run_model [--json] [--steps N] [--modules DIR]... MODEL\n";

int Usage(const std::string &problem) {
  std::fprintf(stderr, "orvane_run_model: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

std::string DirectoryOf(const std::string &path) {
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The runner's own directory, from the system rather than argv[0], which
// the caller chooses.
std::string ExecutableDirectory() {
#if defined(_WIN32)
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return std::string();
  return DirectoryOf(std::string(path, n));
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path)
    return std::string();
  return DirectoryOf(std::string(path, static_cast<std::size_t>(n)));
#endif
}

bool ParseSteps(const char *text, int *steps) {
  char *end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < 0 ||
      value > 1000000000L)
    return false;
  *steps = static_cast<int>(value);
  return true;
}

int RunTool(int argc, char **argv) {
  simhost::RunOptions options;
  bool json = false;
  std::string modelPath;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if (arg == "--steps") {
      if (++i == argc || !ParseSteps(argv[i], &options.steps))
        return Usage("--steps needs a number of steps from 0 to 1000000000");
    } else if (arg == "--modules") {
      if (++i == argc || argv[i][0] == '\0')
        return Usage("--modules needs a directory");
      options.moduleDirs.push_back(argv[i]);
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option " + arg);
    } else if (!modelPath.empty()) {
      return Usage("one model file only");
    } else {
      modelPath = arg;
    }
  }
  if (modelPath.empty()) return Usage("no model file");

  std::string text;
  std::string readError;
  if (!simhost::ReadModelText(modelPath, &text, &readError)) {
    std::fprintf(stderr, "orvane_run_model: %s\n", readError.c_str());
    return 2;
  }

  options.modelDir = DirectoryOf(modelPath);
  options.moduleDirs.push_back(options.modelDir);
  const std::string self = ExecutableDirectory();
  if (!self.empty()) {
    options.moduleDirs.push_back(self + "/../lib/orvane/modules");  // installed
    options.moduleDirs.push_back(self + "/../modules");  // in the build tree
  }

  simhost::ModelFile model;
  std::string error;
  simhost::RunReport report;
  if (!simhost::ReadModelFile(text, &model, &error) ||
      !simhost::RunModel(model, options, &report, &error)) {
    std::fprintf(stderr, "%s: %s\n", modelPath.c_str(), error.c_str());
    return 2;
  }
  const std::string out = json ? simhost::FormatJsonReport(report)
                               : simhost::FormatTextReport(report);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return report.errors.empty() ? 0 : 1;
}

}  // namespace

// What fails to be allocated outside a block's call ends the run as a model
// that could not be run, never as an abort.
int main(int argc, char **argv) {
  try {
    return RunTool(argc, argv);
  } catch (const std::bad_alloc &) {
    std::fputs("orvane_run_model: out of memory\n", stderr);
    return 2;
  }
}
