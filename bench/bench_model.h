// Records and names shared by the registry benchmarks: a model root that is
// its own root, and realistic definition names that share long prefixes.
#ifndef ORVANE_BENCH_BENCH_MODEL_H
#define ORVANE_BENCH_BENCH_MODEL_H

#include <cstdio>
#include <string>
#include <vector>

#include "host/block_record.h"

namespace bench {

// Messages of a bus: CAN1_Msg_0000 ... CAN1_Msg_4999, then CAN2_...
constexpr int kMessagesPerBus = 5000;

inline std::string MessageName(int i, const char *kind = "Msg") {
  char text[40];
  std::snprintf(text, sizeof text, "CAN%d_%s_%04d", 1 + i / kMessagesPerBus,
                kind, i % kMessagesPerBus);
  return text;
}

inline std::vector<std::string> MessageNames(int n, const char *kind = "Msg") {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) names.push_back(MessageName(i, kind));
  return names;
}

struct ModelRoot {
  SimStruct record{};
  ModelRoot() {
    record.root = &record;
    record.path = "bench_model";
    record.modelName = "bench_model";
  }
  SimStruct *S() { return &record; }
};

}  // namespace bench

#endif
