#include "bench/bench_report.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bench {

namespace {

// Collects every repetition and forwards to the library's console report
// when one is wanted.
class Collector : public benchmark::BenchmarkReporter {
 public:
  Collector(Results &results, benchmark::BenchmarkReporter *forward)
      : results_(results), forward_(forward) {}

  bool ReportContext(const Context &context) override {
    return forward_ == nullptr || forward_->ReportContext(context);
  }

  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Result result;
      // Real time, in ns, whatever unit the benchmark reports in.
      result.nsPerIteration =
          run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations);
      for (const auto &counter : run.counters)
        result.counters[counter.first] = counter.second.value;
      results_.add(run.benchmark_name(), result);
    }
    if (forward_ != nullptr) forward_->ReportRuns(runs);
  }

  void Finalize() override {
    if (forward_ != nullptr) forward_->Finalize();
  }

 private:
  Results &results_;
  benchmark::BenchmarkReporter *forward_;
};

// Benchmark names carry "/repeats:N" and similar suffixes only when asked
// for; repetitions share one name.
std::string BaseName(const std::string &name) {
  const std::size_t cut = name.find("/repeats:");
  return cut == std::string::npos ? name : name.substr(0, cut);
}

}  // namespace

void Results::add(const std::string &name, const Result &result) {
  const std::string base = BaseName(name);
  auto it = results_.find(base);
  // The fastest repetition: disturbance from other work only adds time.
  if (it == results_.end() || result.nsPerIteration < it->second.nsPerIteration)
    results_[base] = result;
}

bool Results::has(const std::string &name) const {
  return results_.count(name) != 0;
}

double Results::ns(const std::string &name) const {
  auto it = results_.find(name);
  if (it == results_.end()) {
    std::fprintf(stderr, "benchmark %s did not run\n", name.c_str());
    std::exit(2);
  }
  return it->second.nsPerIteration;
}

double Results::counter(const std::string &name,
                        const std::string &counter) const {
  auto it = results_.find(name);
  if (it == results_.end() || it->second.counters.count(counter) == 0) {
    std::fprintf(stderr, "benchmark %s has no counter %s\n", name.c_str(),
                 counter.c_str());
    std::exit(2);
  }
  return it->second.counters.at(counter);
}

void Row(const std::string &goal, const std::string &measure,
         const std::string &figure, const std::string &floor, double ratio,
         const std::string &target, bool met) {
  char ratioText[32] = "-";
  if (ratio >= 0) std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
  std::printf("%-5s %-44s %14s %14s %8s %-10s %s\n", goal.c_str(),
              measure.c_str(), figure.c_str(), floor.c_str(), ratioText,
              target.c_str(), met ? "met" : "NOT MET");
}

void InfoRow(const std::string &goal, const std::string &measure,
             const std::string &figure, const std::string &floor,
             double ratio) {
  char ratioText[32];
  std::snprintf(ratioText, sizeof ratioText, "%.2f", ratio);
  std::printf("%-5s %-44s %14s %14s %8s %-10s %s\n", goal.c_str(),
              measure.c_str(), figure.c_str(), floor.c_str(), ratioText, "",
              "info");
}

void FigureRow(const std::string &goal, const std::string &measure,
               const std::string &figure, const std::string &note) {
  std::printf("%-5s %-44s %14s %14s %8s %-10s %s\n", goal.c_str(),
              measure.c_str(), figure.c_str(), "", "", "", note.c_str());
}

std::string Nanoseconds(double ns) {
  char text[32];
  if (ns >= 1e6)
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  else if (ns >= 1e3)
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  else
    std::snprintf(text, sizeof text, "%.2f ns", ns);
  return text;
}

std::string Bandwidth(double bytesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB/s", bytesPerSecond / 1e9);
  return text;
}

int Main(int argc, char **argv,
         const std::function<void(const Results &)> &summarise) {
  bool rowsOnly = false;
  std::vector<char *> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rows-only") == 0)
      rowsOnly = true;
    else
      args.push_back(argv[i]);
  }
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  Results results;
  benchmark::ConsoleReporter console;
  Collector collector(results, rowsOnly ? nullptr : &console);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::fflush(stdout);
  summarise(results);
  return 0;
}

}  // namespace bench
