// StoreTypedValue and LoadTypedValue against plain typed store and load
// loops over the same in-range values, for each built-in data type. The
// goal's floor calls a plain typed store or load per element, as a block
// calls the library per element; the inline loop, which the compiler
// vectorises, is shown beside it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "bench/plain_typed.h"
#include "support/data_types.h"

namespace {

constexpr int kCount = 4096;

struct TypeCase {
  DTypeId id;
  const char *name;
  double low, high;  // the in-range values used
};

const TypeCase kTypes[] = {
    {SS_DOUBLE, "double", -1e6, 1e6},   {SS_SINGLE, "single", -1e6, 1e6},
    {SS_INT8, "int8", -120, 120},       {SS_UINT8, "uint8", 0, 250},
    {SS_INT16, "int16", -32000, 32000}, {SS_UINT16, "uint16", 0, 65000},
    {SS_INT32, "int32", -2e9, 2e9},     {SS_UINT32, "uint32", 0, 4e9},
    {SS_BOOLEAN, "boolean", 0, 1.9},
};

std::vector<double> Values(const TypeCase &type) {
  std::vector<double> values(kCount);
  for (int i = 0; i < kCount; ++i)
    values[i] =
        type.low + (type.high - type.low) * ((i * 37) % kCount) / kCount;
  return values;
}

template <typename T>
void PlainStore(benchmark::State &state, const TypeCase &type) {
  const std::vector<double> values = Values(type);
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      const T value = static_cast<T>(values[i]);
      std::memcpy(&buffer[i * sizeof(T)], &value, sizeof value);
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void PlainLoad(benchmark::State &state, const TypeCase &type) {
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  const std::vector<double> values = Values(type);
  for (int i = 0; i < kCount; ++i)
    StoreTypedValue(values[i], &buffer[i * sizeof(T)], type.id);
  std::vector<double> out(kCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buffer.data());
    for (int i = 0; i < kCount; ++i) {
      T value;
      std::memcpy(&value, &buffer[i * sizeof(T)], sizeof value);
      out[i] = static_cast<double>(value);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void PlainStoreCall(benchmark::State &state, const TypeCase &type) {
  const std::vector<double> values = Values(type);
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      bench::PlainStoreOne<T>(values[i], &buffer[i * sizeof(T)]);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void PlainLoadCall(benchmark::State &state, const TypeCase &type) {
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  const std::vector<double> values = Values(type);
  for (int i = 0; i < kCount; ++i)
    StoreTypedValue(values[i], &buffer[i * sizeof(T)], type.id);
  std::vector<double> out(kCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buffer.data());
    for (int i = 0; i < kCount; ++i)
      out[i] = bench::PlainLoadOne<T>(&buffer[i * sizeof(T)]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void Store(benchmark::State &state, const TypeCase &type) {
  const std::vector<double> values = Values(type);
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      StoreTypedValue(values[i], &buffer[i * sizeof(T)], type.id);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void Load(benchmark::State &state, const TypeCase &type) {
  std::vector<unsigned char> buffer(kCount * sizeof(T));
  const std::vector<double> values = Values(type);
  for (int i = 0; i < kCount; ++i)
    StoreTypedValue(values[i], &buffer[i * sizeof(T)], type.id);
  std::vector<double> out(kCount);
  for (auto _ : state) {
    benchmark::DoNotOptimize(buffer.data());
    for (int i = 0; i < kCount; ++i)
      out[i] = LoadTypedValue(&buffer[i * sizeof(T)], type.id);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

template <typename T>
void RegisterType(const TypeCase &type) {
  const std::string suffix = std::string("/") + type.name;
  benchmark::RegisterBenchmark(("Store" + suffix).c_str(), Store<T>, type);
  benchmark::RegisterBenchmark(("PlainStore" + suffix).c_str(), PlainStore<T>,
                               type);
  benchmark::RegisterBenchmark(("PlainStoreCall" + suffix).c_str(),
                               PlainStoreCall<T>, type);
  benchmark::RegisterBenchmark(("Load" + suffix).c_str(), Load<T>, type);
  benchmark::RegisterBenchmark(("PlainLoadCall" + suffix).c_str(),
                               PlainLoadCall<T>, type);
  benchmark::RegisterBenchmark(("PlainLoad" + suffix).c_str(), PlainLoad<T>,
                               type);
}

const bool kRegistered = [] {
  RegisterType<double>(kTypes[0]);
  RegisterType<float>(kTypes[1]);
  RegisterType<int8_t>(kTypes[2]);
  RegisterType<uint8_t>(kTypes[3]);
  RegisterType<int16_t>(kTypes[4]);
  RegisterType<uint16_t>(kTypes[5]);
  RegisterType<int32_t>(kTypes[6]);
  RegisterType<uint32_t>(kTypes[7]);
  RegisterType<uint8_t>(kTypes[8]);
  return true;
}();

void Summarise(const bench::Results &r) {
  for (const char *op : {"Store", "Load"}) {
    double worstInline = 0;
    std::string worstType;
    for (const TypeCase &type : kTypes) {
      const std::string suffix = std::string("/") + type.name;
      const double ours = r.ns(op + suffix) / kCount;
      const double floor =
          r.ns(std::string("Plain") + op + "Call" + suffix) / kCount;
      const double inlined = r.ns(std::string("Plain") + op + suffix) / kCount;
      bench::Row("4",
                 std::string(op) + "TypedValue vs plain call, " + type.name,
                 bench::Nanoseconds(ours), bench::Nanoseconds(floor),
                 ours / floor, "<= 2", ours <= 2 * floor);
      if (ours / inlined > worstInline) {
        worstInline = ours / inlined;
        worstType = type.name;
      }
    }
    bench::InfoRow("4",
                   std::string("  ") + op +
                       " vs inline vectorised loop, worst (" + worstType + ")",
                   "", "", worstInline);
  }
}

}  // namespace

int main(int argc, char **argv) { return bench::Main(argc, argv, Summarise); }
