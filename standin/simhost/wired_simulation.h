// What the stand-in host keeps for one run of a model: each block's
// states, work vectors, input signals and resolved sample times, and the
// order that direct feedthrough gives. Internal to the stand-in host.
#ifndef ORVANE_STANDIN_SIMHOST_WIRED_SIMULATION_H
#define ORVANE_STANDIN_SIMHOST_WIRED_SIMULATION_H

#include <string>
#include <vector>

#include "standin/simhost/sim_host.h"

namespace simhost {

// The most elements of one state or work vector the host gives a block.
constexpr long long kMaxBlockVectorElements = 1LL << 20;

struct BlockSimulation {
  std::vector<real_T> discStates, contStates, derivatives, rwork;
  std::vector<int_T> iwork, modes;
  std::vector<void *> pwork;
  std::vector<ssInputSignal> inputs;
  // Every input's element pointers, port after port, and the zeros of the
  // inputs no line feeds: one buffer of each per block.
  std::vector<const void *> elements;
  std::vector<unsigned char> zeroInputs;
  std::vector<int_T> outputsConnected;
  // The sample times with inherited ones resolved; -1 stays for "every
  // step" when nothing drives the block.
  std::vector<double> periods, offsets;
  ssSimulationData data{};
};

struct WiredSimulation {
  explicit WiredSimulation(Model &m) : model(m) {}
  Model &model;
  std::vector<BlockSimulation> blocks;
  std::vector<int> order;  // blocks in the order outputs run
  // Every block's sample time slots as the run reads them at each step,
  // block after block in run order, so that a step sweeps them in one pass
  // rather than visiting each block's own vectors.
  struct RunSlots {
    std::size_t first = 0;
    std::size_t count = 0;
  };
  std::vector<RunSlots> runSlots;  // by position in order
  std::vector<double> slotPeriods, slotOffsets;
  std::vector<int_T> slotHits;  // each block's sample hits point in here
  // The blocks with continuous states, in run order.
  std::vector<int> withContStates;
  std::vector<std::string> unconnected;
  double stepSize = 1.0;

  // Compile road pieces; each answers false with the model's error set.
  bool checkConnections();
  bool propagate();
  bool checkWiring();
  void resolveSampleTimes();
  bool allocate();
  // allocate()'s work, block by block from b; b names the block at hand.
  bool allocateFrom(std::size_t &b);
  bool sort();
  // After sort(): the run's sample time slots, hits and state lists.
  void arrangeRun();

  // Run pieces. majorStep is set in the blocks' data at major steps.
  bool hasHit(std::size_t position, double t);
  bool hitThisStep(std::size_t position) const;
  bool outputs(double t, bool minor, int majorStep = 0);
  bool derivatives(int block);
  bool advance(int step);

  bool fail(Block &block, const std::string &text);
  bool isContinuous(int block) const;
};

}  // namespace simhost

#endif
