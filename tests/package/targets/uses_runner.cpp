// A test driver's view of the model runner, from Orvane::runner alone: a
// model of the installed protocol module, read, run and reported.
#include <cstdio>

#include "runner/model_runner.h"

int main() {
  simhost::ModelFile file;
  simhost::ModelError error;
  simhost::RunReport report;
  simhost::RunOptions options;
  options.moduleDirs.push_back(ORVANE_MODULE_INSTALL_DIR);
  const bool ok = simhost::ReadModelFile(
                      "model one\nblock P orvane_sfun_dexcal_protocol 0\n",
                      &file, &error) &&
                  simhost::RunModel(file, options, &report, &error) &&
                  report.terminated && report.blocks.size() == 1 &&
                  report.blocks[0].inputs.size() == 9;
  std::printf("runner %s\n", ok ? "ok" : error.message.c_str());
  return ok ? 0 : 1;
}
