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
  std::vector<int_T> hits;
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

  // Run pieces.
  bool hasHit(int block, double t);
  bool outputs(double t, bool minor);
  bool derivatives(int block);
  bool advance(int step);

  bool fail(Block &block, const std::string &text);
  bool isContinuous(int block) const;
};

}  // namespace simhost

#endif
