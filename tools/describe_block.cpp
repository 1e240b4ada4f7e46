// Compiles a model holding the protocol block on the stand-in host and shows
// the interface the block declared. Exits non-zero when the block refuses.
//
//   orvane_describe_block [--module PATH] [--params N] [--sizes] [--steps N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace {

const char *YesNo(bool value) { return value ? "yes" : "no"; }

std::string Bits(unsigned word) {
  std::string bits;
  for (int bit = 0; bit < 32; ++bit) {
    if ((word >> bit) & 1u) {
      if (!bits.empty()) bits += ", ";
      bits += std::to_string(bit);
    }
  }
  return bits.empty() ? "none" : bits;
}

void PrintInterface(simhost::Block &block) {
  SimStruct *S = block.record();
  const int_T *sizes = S->sizes;
  std::printf("Block %s (S-function %s)\n\n", block.path().c_str(),
              S->modelName);

  std::printf("Input ports: %d\n", block.numInputPorts());
  std::printf("  %-4s  %-5s  %-9s  %-3s  %-11s  %-12s  %-18s  %-10s  %s\n",
              "port", "width", "data type", "id", "feedthrough", "overwritable",
              "optimisation", "contiguous", "accept expr");
  for (int port = 0; port < block.numInputPorts(); ++port) {
    const ssInputPort &p = block.input(port);
    const unsigned optim =
        (p.attributes & SS_PORT_ATTR_OPTIM_MASK) >> SS_PORT_ATTR_OPTIM_SHIFT;
    std::string optimText = optim == 1   ? "1 reusable, local"
                            : optim == 0 ? "0 not reusable"
                                         : std::to_string(optim);
    std::printf("  %-4d  %-5d  %-9s  %-3d  %-11s  %-12s  %-18s  %-10s  %s\n",
                port, p.width, block.model().typeName(p.dataType).c_str(),
                p.dataType, YesNo(p.directFeedThrough != 0),
                YesNo(p.attributes & SS_PORT_ATTR_OVERWRITABLE),
                optimText.c_str(),
                YesNo(p.attributes & SS_PORT_ATTR_REQUIRED_CONTIGUOUS),
                YesNo(p.attributes & SS_PORT_ATTR_ACCEPT_EXPR));
  }
  std::printf("\nOutput ports: %d\n", block.numOutputPorts());

  if (S->sampleTimes.count > 0) {
    const double t = S->sampleTimes.sampleTimes[0];
    std::printf("Sample time: %g%s, offset %g\n", t,
                t == INHERITED_SAMPLE_TIME ? " (inherited)" : "",
                S->sampleTimes.offsetTimes[0]);
  }
  const bool tunable =
      S->sfcnParams.count > 0 &&
      (S->sfcnParams.attributes[0] & SS_PARAM_ATTR_TUNABLE_MASK) == 0;
  std::printf(
      "\nCounts:\n"
      "  dialog parameters       %d (%s)\n"
      "  sample times            %d\n"
      "  continuous states       %d\n"
      "  discrete states         %d\n"
      "  real work elements      %d\n"
      "  integer work elements   %d\n"
      "  pointer work elements   %d\n"
      "  modes                   %d\n"
      "  non-sampled zero xings  %d\n",
      sizes[SS_SIZES_NUM_SFCN_PARAMS], tunable ? "tunable" : "not tunable",
      sizes[SS_SIZES_NUM_SAMPLE_TIMES], sizes[SS_SIZES_NUM_CONT_STATES],
      sizes[SS_SIZES_NUM_DISC_STATES], sizes[SS_SIZES_NUM_RWORK],
      sizes[SS_SIZES_NUM_IWORK], sizes[SS_SIZES_NUM_PWORK],
      sizes[SS_SIZES_NUM_MODES], sizes[SS_SIZES_NUM_NONSAMPLED_ZCS]);
  const auto options = static_cast<unsigned>(sizes[SS_SIZES_OPTIONS]);
  std::printf("\nOptions word: 0x%08X (bits %s; 0x2000 is the entry's own)\n",
              options, Bits(options).c_str());
}

// A sizes call as the command line makes it: no block record, the
// parameters after the fourth argument.
bool PrintCommandLineSizes(simhost::MexFunction entry, int params) {
  std::vector<double> sizes;
  const std::string error = embedded::runCall([&] {
    std::vector<const mxArray *> prhs = {
        mxCreateDoubleMatrix(0, 0, mxREAL), mxCreateDoubleMatrix(0, 0, mxREAL),
        mxCreateDoubleMatrix(0, 0, mxREAL), mxCreateDoubleScalar(0.0)};
    for (int i = 0; i < params; ++i) prhs.push_back(mxCreateDoubleScalar(i));
    mxArray *plhs[1] = {nullptr};
    entry(1, plhs, static_cast<int>(prhs.size()), prhs.data());
    const double *values = mxGetPr(plhs[0]);
    sizes.assign(values, values + mxGetNumberOfElements(plhs[0]));
  });
  if (!error.empty()) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    return false;
  }
  std::printf("\nCommand-line sizes call (%d dialog parameter%s):\n", params,
              params == 1 ? "" : "s");
  for (size_t i = 0; i < sizes.size(); ++i)
    std::printf("  [%2zu] %.0f\n", i, sizes[i]);
  return true;
}

int Usage() {
  std::fprintf(stderr,
               "usage: orvane_describe_block [--module PATH] [--params N] "
               "[--sizes] [--steps N]\n");
  return 2;
}

}  // namespace

int main(int argc, char **argv) {
  std::string modulePath =
      std::string(ORVANE_MODULE_DIR) + "/orvane_sfun_dexcal_protocol.so";
  int params = 1;
  int steps = 10;
  bool showSizes = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--module" && i + 1 < argc) {
      modulePath = argv[++i];
    } else if (arg == "--params" && i + 1 < argc) {
      params = std::atoi(argv[++i]);
      if (params < 0 || params > 16) return Usage();
    } else if (arg == "--steps" && i + 1 < argc) {
      steps = std::atoi(argv[++i]);
      if (steps < 0) return Usage();
    } else if (arg == "--sizes") {
      showSizes = true;
    } else {
      return Usage();
    }
  }

  try {
    simhost::Model model("dexcal_model");
    simhost::Module &module = model.loadModule(modulePath);
    std::vector<mxArray *> values;
    std::vector<const mxArray *> dialog;
    for (int i = 0; i < params; ++i) {
      values.push_back(mxCreateDoubleScalar(i));
      dialog.push_back(values.back());
    }
    simhost::Block &block = model.addBlock("Protocol", module, dialog);
    embedded::endCall();

    if (!model.compile()) {
      std::fprintf(stderr, "error: %s\n", model.error().c_str());
      return 1;
    }
    PrintInterface(block);
    if (!model.simulate(steps)) {
      std::fprintf(stderr, "error: %s\n", model.error().c_str());
      return 1;
    }
    std::printf("\nSimulation: %d output step%s, then terminate: no errors\n",
                steps, steps == 1 ? "" : "s");
    if (showSizes && !PrintCommandLineSizes(module.entry(), params)) return 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 1;
  }
  return 0;
}
