// ZeroFillOutputPort against memset for an output of 1 MiB, for each
// built-in type, as bandwidth.
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "support/custom_types.h"

namespace {

constexpr int kBytes = 1 << 20;

struct TypeCase {
  DTypeId id;
  const char *name;
  int size;
};

const TypeCase kTypes[] = {
    {SS_DOUBLE, "double", 8},   {SS_SINGLE, "single", 4},
    {SS_INT8, "int8", 1},       {SS_UINT8, "uint8", 1},
    {SS_INT16, "int16", 2},     {SS_UINT16, "uint16", 2},
    {SS_INT32, "int32", 4},     {SS_UINT32, "uint32", 4},
    {SS_BOOLEAN, "boolean", 1},
};

int_T TypeSize(SimStruct *, DTypeId id) {
  for (const TypeCase &type : kTypes)
    if (type.id == id) return type.size;
  return -1;
}

const void *TypeZero(SimStruct *, DTypeId) {
  static const unsigned char zero[8] = {};
  return zero;
}

// A block with one output port of the given type holding 1 MiB, and a host
// that knows the built-in types' sizes and zero values.
struct OutputBlock {
  SimStruct record{};
  ssOutputPort port{};
  std::vector<unsigned char> signal = std::vector<unsigned char>(kBytes, 0xA5);

  explicit OutputBlock(const TypeCase &type) {
    record.root = &record;
    record.sizes[SS_SIZES_NUM_OUTPUT_PORTS] = 1;
    record.ports.outputs = &port;
    record.host.getDataTypeSize = TypeSize;
    record.host.getDataTypeZero = TypeZero;
    port.dataType = type.id;
    port.width = kBytes / type.size;
    port.signal = signal.data();
  }
};

void ZeroFill(benchmark::State &state, const TypeCase &type) {
  OutputBlock block(type);
  for (auto _ : state) {
    ZeroFillOutputPort(&block.record, 0);
    benchmark::DoNotOptimize(block.signal.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void Memset(benchmark::State &state) {
  std::vector<unsigned char> signal(kBytes, 0xA5);
  for (auto _ : state) {
    std::memset(signal.data(), 0, signal.size());
    benchmark::DoNotOptimize(signal.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

const bool kRegistered = [] {
  benchmark::RegisterBenchmark("Memset", Memset);
  for (const TypeCase &type : kTypes)
    benchmark::RegisterBenchmark((std::string("ZeroFill/") + type.name).c_str(),
                                 ZeroFill, type);
  return true;
}();

void Summarise(const bench::Results &r) {
  const double memsetRate = kBytes / r.ns("Memset") * 1e9;
  for (const TypeCase &type : kTypes) {
    const double rate =
        kBytes / r.ns(std::string("ZeroFill/") + type.name) * 1e9;
    bench::Row("5",
               std::string("ZeroFillOutputPort vs memset, 1 MiB, ") + type.name,
               bench::Bandwidth(rate), bench::Bandwidth(memsetRate),
               rate / memsetRate, ">= 0.9", rate >= 0.9 * memsetRate);
  }
}

}  // namespace

int main(int argc, char **argv) { return bench::Main(argc, argv, Summarise); }
