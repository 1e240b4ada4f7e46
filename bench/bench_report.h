// What every benchmark binary shares: it runs its benchmarks (a goal's
// figure and its floor side by side, in one process), keeps the fastest
// repetition of each, and prints one row per goal for bench/run's table.
#ifndef ORVANE_BENCH_BENCH_REPORT_H
#define ORVANE_BENCH_BENCH_REPORT_H

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace bench {

// Per benchmark name (without repetition suffixes): the fastest repetition.
struct Result {
  double nsPerIteration = 0;  // real time
  std::map<std::string, double> counters;
};

class Results {
 public:
  void add(const std::string &name, const Result &result);
  bool has(const std::string &name) const;
  // Nanoseconds per iteration; aborts on a name that did not run, so a
  // renamed benchmark cannot silently drop out of the table.
  double ns(const std::string &name) const;
  double counter(const std::string &name, const std::string &counter) const;

 private:
  std::map<std::string, Result> results_;
};

// One table row. ratio < 0 prints "-"; met is the verdict against target.
void Row(const std::string &goal, const std::string &measure,
         const std::string &figure, const std::string &floor, double ratio,
         const std::string &target, bool met);
// A row with a ratio that is no goal's, for reading the others.
void InfoRow(const std::string &goal, const std::string &measure,
             const std::string &figure, const std::string &floor, double ratio);
// A row that only reports a figure.
void FigureRow(const std::string &goal, const std::string &measure,
               const std::string &figure, const std::string &note);

std::string Nanoseconds(double ns);
std::string Bandwidth(double bytesPerSecond);

// Runs the registered benchmarks and then summarise. With --rows-only the
// benchmark library's own report is not shown, only the rows.
int Main(int argc, char **argv,
         const std::function<void(const Results &)> &summarise);

}  // namespace bench

#endif
