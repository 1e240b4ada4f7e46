// The identifier rule against strspn over the same names.
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_model.h"
#include "bench/bench_report.h"
#include "registry/identifier.h"

namespace {

const char kBodySet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";

// Names as a model holds them: short and long, all valid.
const std::vector<std::string> &Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> all = bench::MessageNames(500);
    for (int i = 0; i < 500; ++i)
      all.push_back(bench::MessageName(i, "Signal_VehicleSpeed_Rx"));
    return all;
  }();
  return names;
}

void BM_IsInvalidIdentifier(benchmark::State &state) {
  bench::ModelRoot model;
  const std::vector<std::string> &names = Names();
  for (auto _ : state)
    for (const std::string &name : names)
      benchmark::DoNotOptimize(IsInvalidIdentifier(model.S(), name.c_str(), 1));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(names.size()));
}

void BM_Strspn(benchmark::State &state) {
  const std::vector<std::string> &names = Names();
  for (auto _ : state)
    for (const std::string &name : names)
      benchmark::DoNotOptimize(std::strspn(name.c_str(), kBodySet));
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(names.size()));
}

BENCHMARK(BM_IsInvalidIdentifier);
BENCHMARK(BM_Strspn);

void Summarise(const bench::Results &r) {
  const double ours = r.ns("BM_IsInvalidIdentifier");
  const double floor = r.ns("BM_Strspn");
  const double perName = 1.0 / static_cast<double>(Names().size());
  bench::Row("3", "IsInvalidIdentifier vs strspn, per name",
             bench::Nanoseconds(ours * perName),
             bench::Nanoseconds(floor * perName), ours / floor, "<= 1.5",
             ours <= 1.5 * floor);
}

}  // namespace

int main(int argc, char **argv) { return bench::Main(argc, argv, Summarise); }
