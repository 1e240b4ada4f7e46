#include "runner/report_wire.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace runner {

namespace {

class Writer {
 public:
  explicit Writer(std::string *out) : out_(*out) {}
  void raw(const void *data, std::size_t size) {
    out_.append(static_cast<const char *>(data), size);
  }
  void put(bool value) { put(static_cast<std::int64_t>(value ? 1 : 0)); }
  void put(int value) { put(static_cast<std::int64_t>(value)); }
  void put(std::size_t value) { put(static_cast<std::int64_t>(value)); }
  void put(std::int64_t value) { raw(&value, sizeof value); }
  void put(double value) { raw(&value, sizeof value); }
  void put(const std::string &value) {
    put(value.size());
    raw(value.data(), value.size());
  }
  template <typename A, typename B>
  void put(const std::pair<A, B> &value) {
    put(value.first);
    put(value.second);
  }
  template <typename T>
  void put(const std::vector<T> &values) {
    put(values.size());
    for (const T &value : values) put(value);
  }
  void put(const PortReport &p) {
    put(p.port), put(p.width), put(p.dims), put(p.dataType),
        put(p.dataTypeName), put(p.directFeedthrough);
  }
  void put(const BlockReport &b) {
    put(b.path), put(b.module), put(b.sfunction), put(b.compiled),
        put(b.parameters), put(b.inputs), put(b.outputs), put(b.sampleTimes),
        put(b.resolvedSampleTimes), put(b.declarations), put(b.dwork);
  }
  void put(const DWorkReport &d) {
    put(d.index), put(d.name), put(d.width), put(d.dataType),
        put(d.dataTypeName), put(d.complex), put(d.usage);
  }
  void put(const ErrorReport &e) {
    put(e.phase), put(e.block), put(e.message), put(e.method), put(e.line),
        put(e.column), put(e.inModelFile), put(e.signal);
  }
  void put(const ConsoleReport &c) {
    put(c.phase), put(c.text), put(c.replacedBytes);
  }
  void put(const TraceReport &t) {
    put(t.block), put(t.name), put(t.port), put(t.values);
  }
  void put(const ConnectionReport &c) {
    put(c.from), put(c.fromPort), put(c.to), put(c.toPort);
  }
  void put(const EntryReport &e) {
    put(e.type), put(e.name), put(e.fields), put(e.beyondCount);
  }
  void put(const RegistryReport &r) {
    put(r.present), put(r.foreign), put(r.damaged), put(r.damage),
        put(r.entries);
  }
  void put(const CheckFinding &f) { put(f.kind), put(f.block), put(f.message); }
  void put(const ModelError &e) { put(e.line), put(e.column), put(e.message); }
  void put(const FilePosition &p) { put(p.line), put(p.column); }
  void put(const LinePiece &p) { put(p.start), put(p.line), put(p.column); }
  void put(const BlockLine &b) {
    put(b.line), put(b.name), put(b.module), put(b.params), put(b.paramsPieces);
  }
  void put(const ConnectLine &c) {
    put(c.at), put(c.fromAt), put(c.toAt), put(c.fromPortAt), put(c.toPortAt),
        put(c.from), put(c.fromPort), put(c.to), put(c.toPort);
  }
  void put(const ParameterSet &p) {
    put(p.text), put(p.time), put(p.block), put(p.index), put(p.literal);
  }
  void put(const simhost::SimulationSettings &s) { raw(&s, sizeof s); }
  void put(const simhost::SolverStatistics &s) {
    put(static_cast<std::int64_t>(s.steps)),
        put(static_cast<std::int64_t>(s.failedSteps)),
        put(static_cast<std::int64_t>(s.functionEvaluations)),
        put(static_cast<std::int64_t>(s.zeroCrossings)),
        put(static_cast<std::int64_t>(s.resets)), put(s.linearSolver),
        put(s.upperBandwidth), put(s.lowerBandwidth);
  }

 private:
  std::string &out_;
};

class Reader {
 public:
  explicit Reader(const std::string &bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == bytes_.size(); }
  bool raw(void *data, std::size_t size) {
    if (!ok_ || bytes_.size() - at_ < size) return ok_ = false;
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
    return true;
  }
  void get(std::int64_t &value) { raw(&value, sizeof value); }
  void get(bool &value) {
    std::int64_t v = 0;
    get(v);
    value = v != 0;
  }
  void get(int &value) {
    std::int64_t v = 0;
    get(v);
    value = static_cast<int>(v);
  }
  void get(std::size_t &value) {
    std::int64_t v = 0;
    get(v);
    if (v < 0) ok_ = false;
    value = static_cast<std::size_t>(v);
  }
  void get(double &value) { raw(&value, sizeof value); }
  void get(std::string &value) {
    std::size_t size = 0;
    get(size);
    if (!ok_ || bytes_.size() - at_ < size) {
      ok_ = false;
      return;
    }
    value.assign(bytes_, at_, size);
    at_ += size;
  }
  template <typename A, typename B>
  void get(std::pair<A, B> &value) {
    get(value.first);
    get(value.second);
  }
  template <typename T>
  void get(std::vector<T> &values) {
    std::size_t size = 0;
    get(size);
    // Each element takes at least a byte: a count past the bytes left is
    // no count.
    if (!ok_ || size > bytes_.size() - at_) {
      ok_ = false;
      return;
    }
    values.clear();
    values.resize(size);
    for (T &value : values) get(value);
  }
  void get(PortReport &p) {
    get(p.port), get(p.width), get(p.dims), get(p.dataType),
        get(p.dataTypeName), get(p.directFeedthrough);
  }
  void get(BlockReport &b) {
    get(b.path), get(b.module), get(b.sfunction), get(b.compiled),
        get(b.parameters), get(b.inputs), get(b.outputs), get(b.sampleTimes),
        get(b.resolvedSampleTimes), get(b.declarations), get(b.dwork);
  }
  void get(DWorkReport &d) {
    get(d.index), get(d.name), get(d.width), get(d.dataType),
        get(d.dataTypeName), get(d.complex), get(d.usage);
  }
  void get(ErrorReport &e) {
    get(e.phase), get(e.block), get(e.message), get(e.method), get(e.line),
        get(e.column), get(e.inModelFile), get(e.signal);
  }
  void get(ConsoleReport &c) {
    get(c.phase), get(c.text), get(c.replacedBytes);
  }
  void get(TraceReport &t) {
    get(t.block), get(t.name), get(t.port), get(t.values);
  }
  void get(ConnectionReport &c) {
    get(c.from), get(c.fromPort), get(c.to), get(c.toPort);
  }
  void get(EntryReport &e) {
    get(e.type), get(e.name), get(e.fields), get(e.beyondCount);
  }
  void get(RegistryReport &r) {
    get(r.present), get(r.foreign), get(r.damaged), get(r.damage),
        get(r.entries);
  }
  void get(CheckFinding &f) { get(f.kind), get(f.block), get(f.message); }
  void get(ModelError &e) { get(e.line), get(e.column), get(e.message); }
  void get(FilePosition &p) { get(p.line), get(p.column); }
  void get(LinePiece &p) { get(p.start), get(p.line), get(p.column); }
  void get(BlockLine &b) {
    get(b.line), get(b.name), get(b.module), get(b.params), get(b.paramsPieces);
  }
  void get(ConnectLine &c) {
    get(c.at), get(c.fromAt), get(c.toAt), get(c.fromPortAt), get(c.toPortAt),
        get(c.from), get(c.fromPort), get(c.to), get(c.toPort);
  }
  void get(ParameterSet &p) {
    get(p.text), get(p.time), get(p.block), get(p.index), get(p.literal);
  }
  void get(simhost::SimulationSettings &s) { raw(&s, sizeof s); }
  void get(simhost::SolverStatistics &s) {
    for (long long *count : {&s.steps, &s.failedSteps, &s.functionEvaluations,
                             &s.zeroCrossings, &s.resets}) {
      std::int64_t v = 0;
      get(v);
      *count = static_cast<long long>(v);
    }
    get(s.linearSolver), get(s.upperBandwidth), get(s.lowerBandwidth);
  }

 private:
  const std::string &bytes_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Every field but the blocks, in one order for both ends.
template <typename Io, typename Report>
void Fields(Io &io, Report &r) {
  io(r.model), io(r.steps), io(r.wired), io(r.stepSize), io(r.warnings),
      io(r.runOrder), io(r.connections), io(r.solver), io(r.variableStep),
      io(r.givenStopTime), io(r.relTol), io(r.absTol), io(r.maxStep),
      io(r.initialStep), io(r.statistics), io(r.endTime), io(r.times),
      io(r.traces), io(r.compiled), io(r.afterCompile), io(r.stepsRun),
      io(r.stopRequestedBy), io(r.stopTime), io(r.terminated),
      io(r.afterTerminate), io(r.errors), io(r.console), io(r.checked),
      io(r.findings), io(r.crashed);
}

// The settings go as their bytes, so that a setting added to them goes
// along without a word here.
static_assert(std::is_trivially_copyable_v<simhost::SimulationSettings>,
              "the settings are handed to another process as bytes");

// Every option but the watchers, in one order for both ends.
template <typename Io, typename Options>
void OptionFields(Io &io, Options &o) {
  io(o.steps), io(o.settings), io(o.traces), io(o.moduleDirs), io(o.modelDir),
      io(o.check), io(o.parameterSets), io(o.tunes);
}

}  // namespace

void EncodeReport(const RunReport &report, bool withBlocks, std::string *out) {
  Writer w(out);
  const auto io = [&w](const auto &field) { w.put(field); };
  Fields(io, report);
  w.put(withBlocks);
  if (withBlocks) w.put(report.blocks);
}

bool DecodeReport(const std::string &bytes, RunReport *report,
                  bool *hadBlocks) {
  Reader r(bytes);
  RunReport decoded;
  const auto io = [&r](auto &field) { r.get(field); };
  Fields(io, decoded);
  bool withBlocks = false;
  r.get(withBlocks);
  if (withBlocks) r.get(decoded.blocks);
  if (!r.ok() || !r.atEnd()) return false;
  if (!withBlocks) decoded.blocks = std::move(report->blocks);
  *report = std::move(decoded);
  *hadBlocks = withBlocks;
  return true;
}

void EncodeError(const ErrorReport &error, std::string *out) {
  Writer(out).put(error);
}

bool DecodeError(const std::string &bytes, ErrorReport *error) {
  Reader r(bytes);
  r.get(*error);
  return r.ok() && r.atEnd();
}

void EncodeStep(const RunReport &report, std::size_t step, std::string *out) {
  Writer w(out);
  w.put(report.times[step]);
  w.put(report.traces.size());
  for (const TraceReport &t : report.traces)
    w.put(step < t.values.size() ? t.values[step] : std::vector<double>());
}

bool DecodeStep(const std::string &bytes, RunReport *report) {
  Reader r(bytes);
  double time = 0.0;
  std::size_t traces = 0;
  r.get(time);
  r.get(traces);
  if (!r.ok() || traces != report->traces.size()) return false;
  std::vector<std::vector<double>> rows(traces);
  for (auto &row : rows) r.get(row);
  if (!r.ok() || !r.atEnd()) return false;
  report->times.push_back(time);
  for (std::size_t i = 0; i < traces; ++i)
    report->traces[i].values.push_back(std::move(rows[i]));
  return true;
}

void EncodeModelError(const ModelError &error, std::string *out) {
  Writer(out).put(error);
}

bool DecodeModelError(const std::string &bytes, ModelError *error) {
  Reader r(bytes);
  r.get(*error);
  return r.ok() && r.atEnd();
}

void EncodeProgress(const ProgressReport &progress, std::string *out) {
  Writer w(out);
  w.put(progress.phase), w.put(progress.done), w.put(progress.total),
      w.put(progress.unit);
}

bool DecodeProgress(const std::string &bytes, ProgressReport *progress) {
  Reader r(bytes);
  r.get(progress->phase), r.get(progress->done), r.get(progress->total),
      r.get(progress->unit);
  return r.ok() && r.atEnd();
}

void EncodeRunRequest(const ModelFile &file, const RunOptions &options,
                      bool progress, std::string *out) {
  Writer w(out);
  w.put(file.name), w.put(file.blocks), w.put(file.connections);
  const auto io = [&w](const auto &field) { w.put(field); };
  OptionFields(io, options);
  w.put(progress);
}

bool DecodeRunRequest(const std::string &bytes, ModelFile *file,
                      RunOptions *options, bool *progress) {
  Reader r(bytes);
  r.get(file->name), r.get(file->blocks), r.get(file->connections);
  const auto io = [&r](auto &field) { r.get(field); };
  OptionFields(io, *options);
  r.get(*progress);
  return r.ok() && r.atEnd();
}

}  // namespace runner
