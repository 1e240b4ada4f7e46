// What the host keeps of a block's compiled interface and the guard zones
// after its buffers, and the check after each of the block's calls: a
// block that wrote past a buffer or changed a declaration after its phase
// ends the model as that block's error, and the host puts back what the
// block changed, so that nothing later reads past the host's buffers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "standin/simhost/number_text.h"
#include "standin/simhost/simulation.h"

namespace simhost {

namespace {

// The guard's bytes: no run of one value, so that neither zeros nor a
// fill of one byte passes for it.
struct GuardPattern {
  unsigned char bytes[kGuardBytes];
};
constexpr GuardPattern MakeGuardPattern() {
  GuardPattern pattern{};
  // The cast keeps the low eight bits: i = 0 gives 0xA5 ^ 0x0B = 0xAE, i = 1 gives 0xA5 ^ 0x30 =
  // 0x95, and i = 7 gives 0x1AB, cut to 0xAB. The step 37 is odd, so a byte value comes back only
  // after 256 bytes.
  for (std::size_t i = 0; i < kGuardBytes; ++i)
    pattern.bytes[i] = static_cast<unsigned char>(0xA5 ^ (i * 37 + 11));
  return pattern;
}
// Made when the host is built: a check reads it with no first-use test.
constexpr GuardPattern kGuardPattern = MakeGuardPattern();

const unsigned char *Guard() { return kGuardPattern.bytes; }

// The result completes the sentence "wrote past the end of ..." in checkCallWhole, so each text is
// a noun phrase, such as "DWork 2 (1 element)". The port field doubles as the DWork index for a
// zone of that kind.
std::string ZoneName(const GuardZone &zone) {
  const std::string count = std::to_string(zone.count);
  const std::string elements =
      " (" + count + (zone.count == 1 ? " element)" : " elements)");
  switch (zone.kind) {
    case GuardZone::Output:
      return "output port " + std::to_string(zone.port) + " (width " + count +
             ")";
    case GuardZone::DiscStates:
      return "its discrete states" + elements;
    case GuardZone::ContStates:
      return "its continuous states" + elements;
    case GuardZone::Derivatives:
      return "its state derivatives" + elements;
    case GuardZone::RWork:
      return "its real work vector" + elements;
    case GuardZone::IWork:
      return "its integer work vector" + elements;
    case GuardZone::PWork:
      return "its pointer work vector" + elements;
    case GuardZone::Modes:
      return "its mode vector" + elements;
    case GuardZone::DWork:
      return "DWork " + std::to_string(zone.port) + elements;
    case GuardZone::JacobianPr:
      return "its Jacobian's values" + elements;
    case GuardZone::JacobianIndices:
      return "its Jacobian's rows and column starts" + elements;
  }
  // Reached only when kind holds none of the values above; the sentence built from it still reads
  // well.
  return "a buffer";
}

// A sample time the host can run: a discrete period finite and positive
// with 0 <= offset < period; inherited (-1), variable (-2) and constant
// (Inf) with a finite offset; continuous (0) with offset 0 or fixed in
// minor steps.
bool ValidSampleTime(double period, double offset) {
  // A NaN or infinite offset is refused at once for any period that is not infinite, so the
  // inherited and variable cases below need no test of their own.
  if (!std::isfinite(offset) && !std::isinf(period)) return false;
  if (period == INHERITED_SAMPLE_TIME || period == -2.0) return true;
  // Here the offset must be exactly 0, and the sign matters: minus infinity is refused.
  if (std::isinf(period)) return period > 0.0 && offset == 0.0;
  if (period == 0.0)
    return offset == 0.0 || offset == FIXED_IN_MINOR_STEP_OFFSET;
  // Other negative periods and NaN end here and are refused. With period 0.1, offset 0.05 passes,
  // while offset 0.1 fails because it would equal the period.
  return std::isfinite(period) && period > 0.0 && offset >= 0.0 &&
         offset < period;
}

}  // namespace

// The caller must own kGuardBytes bytes at this address, past the buffer's last element. A zone
// has to be armed before the first check that lists it, since GuardWhole compares against these
// same bytes.
void ArmGuard(unsigned char *at) { std::memcpy(at, Guard(), kGuardBytes); }

// Takes the snapshot of widths and types that leftAsCompiled and checkCallWhole later hold the
// record against. A refused port returns before portsCompiled is set, so a half-filled snapshot is
// not used by those checks.
bool Simulation::compilePorts(Block &block) {
  BlockSimulation &sim = blocks_[block.index()];
  // Both lists get their full length before either loop fills them by index. The pointers handed
  // to sim.data below point into them, so a later resize would need those pointers set again.
  sim.compiledInputs.assign(
      arena_, static_cast<std::size_t>(block.numInputPorts()), {});
  sim.compiledOutputs.assign(
      arena_, static_cast<std::size_t>(block.numOutputPorts()), {});
  for (int p = 0; p < block.numInputPorts(); ++p) {
    const ssInputPort &in = block.input(p);
    // Width -1 passes and is stored as it stands; -2 and below are refused. A reader of
    // compiledInputs must therefore be ready for -1.
    if (in.width < -1)
      return fail(block, block.path() + " declares width " +
                             std::to_string(in.width) + " for input port " +
                             std::to_string(p));
    sim.compiledInputs[p] = {in.width, in.dataType};
  }
  for (int p = 0; p < block.numOutputPorts(); ++p) {
    const ssOutputPort &out = block.output(p);
    if (out.width < -1)
      return fail(block, block.path() + " declares width " +
                             std::to_string(out.width) + " for output port " +
                             std::to_string(p));
    sim.compiledOutputs[p] = {out.width, out.dataType};
  }
  // From here on the services answer the ports as compiled, also inside the
  // compilation's later calls: a block that re-declares a port there reads
  // back the buffer it has, not the one it asked for.
  sim.data.numInputPorts = static_cast<int_T>(sim.compiledInputs.size());
  sim.data.numOutputPorts = static_cast<int_T>(sim.compiledOutputs.size());
  sim.data.compiledInputs = sim.compiledInputs.data();
  sim.data.compiledOutputs = sim.compiledOutputs.data();
  // Set last, because this flag is what lets compiledOutput answer and makes the checks compare
  // ports.
  sim.portsCompiled = true;
  return true;
}

// Works in two passes: every slot is judged before any is stored, so one bad slot leaves
// compiledTimes and the flag as they were.
bool Simulation::compileTimes(Block &block) {
  SimStruct *S = block.record();
  BlockSimulation &sim = blocks_[block.index()];
  const int count = S->sampleTimes.count;
  for (int slot = 0; slot < count; ++slot) {
    const double period = S->sampleTimes.sampleTimes[slot];
    const double offset = S->sampleTimes.offsetTimes[slot];
    if (ValidSampleTime(period, offset)) continue;
    Failure failure;
    failure.block = block.index();
    failure.method = MethodName(SS_CALL_INITIALIZE_SAMPLE_TIMES);
    failure.message =
        block.path() + " declares sample time " + std::to_string(slot) +
        " with period " + NumberText(period) + " and offset " +
        NumberText(offset) +
        ": a discrete period is finite and positive, with 0 <= offset < "
        "period";
    return model_.fail(std::move(failure));
  }
  // One array holds all periods, then all offsets: with three sample times the periods lie at 0 to
  // 2 and the offsets at 3 to 5. The checks index it the same way, as slot and count + slot.
  sim.compiledTimes.assign(arena_, 2 * static_cast<std::size_t>(count), 0.0);
  for (int slot = 0; slot < count; ++slot) {
    sim.compiledTimes[slot] = S->sampleTimes.sampleTimes[slot];
    sim.compiledTimes[count + slot] = S->sampleTimes.offsetTimes[slot];
  }
  sim.timesCompiled = true;
  return true;
}

// On false neither result is written, so the caller must test the return value first. On true the
// signal may still be null, when the port has no buffer yet or an empty one.
bool Simulation::compiledOutput(int block, int port, ssCompiledPort *compiled,
                                const void **signal) const {
  if (block < 0 || static_cast<std::size_t>(block) >= blocks_.size())
    return false;
  const BlockSimulation &sim = blocks_[block];
  // The port is tested against the compiled list, and the buffer list gets its own test below
  // because it can be shorter than the compiled one.
  if (!sim.portsCompiled || port < 0 ||
      static_cast<std::size_t>(port) >= sim.compiledOutputs.size())
    return false;
  *compiled = sim.compiledOutputs[port];
  *signal =
      port < static_cast<int>(sim.outputs.size()) && !sim.outputs[port].empty()
          ? sim.outputs[port].data()
          : nullptr;
  return true;
}

namespace {

// Word by word, with no text and no call.
bool GuardWhole(const unsigned char *at) {
  const unsigned char *guard = Guard();
  std::uint64_t differ = 0;
  // Only whole words are compared, so kGuardBytes must be a multiple of 8 for the last bytes to
  // count.
  for (std::size_t i = 0; i < kGuardBytes / 8; ++i) {
    std::uint64_t word, expected;
    // Copied rather than read through a cast pointer, because a zone starts where its buffer ends
    // and need not be aligned for a 64-bit word.
    std::memcpy(&word, at + 8 * i, sizeof word);
    std::memcpy(&expected, guard + 8 * i, sizeof expected);
    // Any differing bit stays set in differ, so one test after the loop decides for the whole zone
    // with no branch per word.
    differ |= word ^ expected;
  }
  return differ == 0;
}

// Compared as bits: a NaN the block declared compares unequal to itself,
// yet it was refused when declared.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The rate of the i-th port the host compiled one for, inputs first.
struct PortRateRef {
  bool output;
  int port;
  // References into the block's record, so checkCallWhole can put a rate back by assigning through
  // them.
  real_T &period;
  real_T &offset;
};
// The index runs over inputs, then outputs: with two inputs, i = 3 is output port 1.
// compiledPortRates follows the same order, with the period at 2 * i and the offset at 2 * i + 1,
// so both must change together.
PortRateRef PortRateAt(SimStruct *S, std::size_t inputs, std::size_t i) {
  if (i < inputs) {
    ssInputPort &in = S->ports.inputs[i];
    return {false, static_cast<int>(i), in.sampleTime, in.offsetTime};
  }
  ssOutputPort &out = S->ports.outputs[i - inputs];
  return {true, static_cast<int>(i - inputs), out.sampleTime, out.offsetTime};
}

}  // namespace

// Whether the call left everything as compiled, with nothing to put back:
// the check after every call, read only, without a text.
bool Simulation::leftAsCompiled(Block &block, const BlockSimulation &sim) {
  for (const GuardZone &zone : sim.guards)
    if (!GuardWhole(zone.at)) return false;
  SimStruct *S = block.record();
  if (sim.portsCompiled) {
    for (std::size_t p = 0; p < sim.compiledInputs.size(); ++p) {
      const ssInputPort &port = S->ports.inputs[p];
      const ssCompiledPort &c = sim.compiledInputs[p];
      if (port.width != c.width || port.dataType != c.dataType) return false;
    }
    for (std::size_t p = 0; p < sim.compiledOutputs.size(); ++p) {
      const ssOutputPort &port = S->ports.outputs[p];
      const ssCompiledPort &c = sim.compiledOutputs[p];
      if (port.width != c.width || port.dataType != c.dataType) return false;
      // The pointer is compared only where the host has a buffer; for a port without one, any
      // value is accepted.
      if (p < sim.outputs.size() && !sim.outputs[p].empty() &&
          port.signal != sim.outputs[p].data())
        return false;
    }
  }
  if (sim.timesCompiled) {
    const int count = S->sampleTimes.count;
    const int declared = sim.portBased ? PORT_BASED_SAMPLE_TIMES : count;
    if (S->sizes[SS_SIZES_NUM_SAMPLE_TIMES] != declared) return false;
    const std::size_t inputs = sim.compiledInputs.size();
    // Without compiled port rates the list is empty and the loop does not run.
    for (std::size_t i = 0; 2 * i < sim.compiledPortRates.size(); ++i) {
      const PortRateRef rate = PortRateAt(S, inputs, i);
      if (!SameBits(rate.period, sim.compiledPortRates[2 * i]) ||
          !SameBits(rate.offset, sim.compiledPortRates[2 * i + 1]))
        return false;
    }
    for (int slot = 0; slot < count; ++slot)
      if (!SameBits(S->sampleTimes.sampleTimes[slot],
                    sim.compiledTimes[slot]) ||
          !SameBits(S->sampleTimes.offsetTimes[slot],
                    sim.compiledTimes[count + slot]))
        return false;
  }
  if (sim.vectorsCompiled) {
    const ssSimulationData &d = sim.data;
    // The two arrays are matched by position, so an entry added or moved in one must be added or
    // moved in the other, and the loop's bound of 6 adjusted.
    const int_T compiled[] = {d.numDiscStates, d.numContStates, d.numRWork,
                              d.numIWork,      d.numPWork,      d.numModes};
    const int entries[] = {SS_SIZES_NUM_DISC_STATES, SS_SIZES_NUM_CONT_STATES,
                           SS_SIZES_NUM_RWORK,       SS_SIZES_NUM_IWORK,
                           SS_SIZES_NUM_PWORK,       SS_SIZES_NUM_MODES};
    for (std::size_t i = 0; i < 6; ++i) {
      const int_T now = S->sizes[entries[i]];
      // Compiled 0 and now -1 passes, since both mean none; compiled 2 and now -1 is a change, and
      // so is compiled 0 and now 1.
      if (now != compiled[i] && !(compiled[i] == 0 && now < 0)) return false;
    }
  }
  return true;
}

namespace {

// Marks a block without a span. packCheck refuses to start a span at this offset or beyond, so no
// real offset can equal it.
constexpr std::uint32_t kNotPacked = UINT32_MAX;

// A packed span's first words: the counts of what follows, the record, the
// state and work counts and the sample time count in pairs, and the
// record's pointers to its ports and sample times. Then a pointer to each
// guard zone, each input's width and type, each output's width and type
// and signal, each sample time's period and offset, and, for a block of
// port-based sample times, each port's period and offset.
enum PackedWord : std::size_t {
  // These are indices into the span, and packCheck fills them by plain push_back. A word added
  // here needs its push at the same place there, or leftAsPacked compares the wrong values.
  kCounts,
  kRecord,
  kContAndDiscStates,
  kIWorkAndRWork,
  kPWorkAndSampleTimes,
  kModesAndSlots,
  kInputsAt,
  kOutputsAt,
  kPeriodsAt,
  kOffsetsAt,
  kHeadWords
};
// Four counts of 15 bits fill bits 0 to 59 of the first word, which leaves bit 63 free for the
// rates flag. The largest count that fits is 32767; packCheck leaves a block with more unpacked.
constexpr unsigned kCountBits = 15;
constexpr std::uint64_t kCountMask = (1u << kCountBits) - 1;
constexpr unsigned kRatesBit = 63;

static_assert(SS_SIZES_NUM_DISC_STATES == SS_SIZES_NUM_CONT_STATES + 1 &&
                  SS_SIZES_NUM_RWORK == SS_SIZES_NUM_IWORK + 1,
              "the counts read in pairs lie side by side");
static_assert(offsetof(ssInputPort, width) == 0 &&
                  offsetof(ssInputPort, dataType) == sizeof(int_T) &&
                  offsetof(ssOutputPort, width) == 0 &&
                  offsetof(ssOutputPort, dataType) == sizeof(int_T),
              "a port's width and type are read as one word");

// Eight bytes from at, as they lie.
std::uint64_t WordAt(const void *at) {
  // The copy lets a double, a pair of counts or a port's head be read as plain bits without
  // alignment or aliasing trouble. Eight readable bytes must lie at the address.
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}
// Each half goes through uint32_t first, or a negative low half would spread its sign over the
// high one: low -1 with high 2 gives 0x00000002FFFFFFFF.
std::uint64_t PairOf(int_T low, int_T high) {
  return static_cast<std::uint32_t>(low) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32;
}
std::uint64_t PointerWord(const void *pointer) {
  return reinterpret_cast<std::uintptr_t>(pointer);
}

}  // namespace

// Run at the end of arrangeRun, it drops the former spans and packs the blocks in order_; the rest
// stay kNotPacked. Offsets are stored rather than pointers because the vector may move as it
// grows.
void Simulation::packChecks() {
  packedChecks_.clear();
  packedCheckAt_.assign(blocks_.size(), kNotPacked);
  for (int b : order_) packCheck(b);
}

void Simulation::packCheck(int b) {
  const BlockSimulation &sim = blocks_[b];
  Block &block = blockAt(b);
  SimStruct *S = block.record();
  const std::size_t inputs = sim.compiledInputs.size();
  const std::size_t outputs = sim.compiledOutputs.size();
  const int slots = S->sampleTimes.count;
  const bool rates = !sim.compiledPortRates.empty();
  // Only a block compiled whole and left as compiled: a span taken from a
  // block that differs would pass what it should not.
  if (!sim.portsCompiled || !sim.timesCompiled || !sim.vectorsCompiled ||
      sim.guards.size() > kCountMask || inputs > kCountMask ||
      outputs > kCountMask || slots < 0 ||
      static_cast<std::uint64_t>(slots) > kCountMask ||
      (rates && sim.compiledPortRates.size() != 2 * (inputs + outputs)) ||
      packedChecks_.size() >= kNotPacked || !leftAsCompiled(block, sim))
    return;
  // Taken before the first push, so it is the index of the span's count word.
  packedCheckAt_[b] = static_cast<std::uint32_t>(packedChecks_.size());
  std::vector<std::uint64_t> &w = packedChecks_;
  // Two guards, one input, one output and one sample time give 2 | 1 << 15 | 1 << 30 | 1 << 45.
  // The casts make the shifts 64 bits wide.
  w.push_back(sim.guards.size() | inputs << kCountBits |
              static_cast<std::uint64_t>(outputs) << (2 * kCountBits) |
              static_cast<std::uint64_t>(slots) << (3 * kCountBits) |
              static_cast<std::uint64_t>(rates ? 1 : 0) << kRatesBit);
  w.push_back(PointerWord(S));
  // The values come from the record, not from the snapshot. A tolerated difference, such as -1 for
  // a count compiled as 0, is thus packed as it stands and does not send later calls to the slower
  // check.
  w.push_back(WordAt(&S->sizes[SS_SIZES_NUM_CONT_STATES]));
  w.push_back(WordAt(&S->sizes[SS_SIZES_NUM_IWORK]));
  // Paired by value, since nothing asserts that these two entries lie side by side.
  w.push_back(PairOf(S->sizes[SS_SIZES_NUM_PWORK],
                     S->sizes[SS_SIZES_NUM_SAMPLE_TIMES]));
  w.push_back(PairOf(S->sizes[SS_SIZES_NUM_MODES], slots));
  w.push_back(PointerWord(S->ports.inputs));
  w.push_back(PointerWord(S->ports.outputs));
  w.push_back(PointerWord(S->sampleTimes.sampleTimes));
  w.push_back(PointerWord(S->sampleTimes.offsetTimes));
  // From here the length varies, and leftAsPacked walks the words in this same order. Two guards,
  // one input, one output and one sample time add 2 + 1 + 2 + 2 words to the ten of the head; port
  // rates would add four more.
  for (const GuardZone &zone : sim.guards) w.push_back(PointerWord(zone.at));
  for (std::size_t p = 0; p < inputs; ++p)
    w.push_back(WordAt(&S->ports.inputs[p]));
  for (std::size_t p = 0; p < outputs; ++p) {
    w.push_back(WordAt(&S->ports.outputs[p]));
    w.push_back(PointerWord(S->ports.outputs[p].signal));
  }
  for (int slot = 0; slot < slots; ++slot) {
    w.push_back(WordAt(&S->sampleTimes.sampleTimes[slot]));
    w.push_back(WordAt(&S->sampleTimes.offsetTimes[slot]));
  }
  for (std::size_t p = 0; rates && p < inputs; ++p) {
    w.push_back(WordAt(&S->ports.inputs[p].sampleTime));
    w.push_back(WordAt(&S->ports.inputs[p].offsetTime));
  }
  for (std::size_t p = 0; rates && p < outputs; ++p) {
    w.push_back(WordAt(&S->ports.outputs[p].sampleTime));
    w.push_back(WordAt(&S->ports.outputs[p].offsetTime));
  }
}

// Reads only, and false is not yet an error: it sends checkCall on to checkCallWhole, which
// decides. The argument must be an offset stored by packCheck, not kNotPacked.
bool Simulation::leftAsPacked(std::uint32_t at) const {
  const std::uint64_t *w = packedChecks_.data() + at;
  const SimStruct *S = reinterpret_cast<const SimStruct *>(
      static_cast<std::uintptr_t>(w[kRecord]));
  // XOR leaves a bit wherever a word changed and OR gathers them, so the whole head costs one
  // branch. It has to be judged before the loops below, which follow the pointers it covers.
  std::uint64_t differ =
      (WordAt(&S->sizes[SS_SIZES_NUM_CONT_STATES]) ^ w[kContAndDiscStates]) |
      (WordAt(&S->sizes[SS_SIZES_NUM_IWORK]) ^ w[kIWorkAndRWork]) |
      (PairOf(S->sizes[SS_SIZES_NUM_PWORK],
              S->sizes[SS_SIZES_NUM_SAMPLE_TIMES]) ^
       w[kPWorkAndSampleTimes]) |
      (PairOf(S->sizes[SS_SIZES_NUM_MODES], S->sampleTimes.count) ^
       w[kModesAndSlots]) |
      (PointerWord(S->ports.inputs) ^ w[kInputsAt]) |
      (PointerWord(S->ports.outputs) ^ w[kOutputsAt]) |
      (PointerWord(S->sampleTimes.sampleTimes) ^ w[kPeriodsAt]) |
      (PointerWord(S->sampleTimes.offsetTimes) ^ w[kOffsetsAt]);
  // Past here the record's pointers are the host's own.
  if (differ != 0) return false;
  const std::uint64_t counts = w[kCounts];
  const std::size_t guards = counts & kCountMask;
  const std::size_t inputs = counts >> kCountBits & kCountMask;
  const std::size_t outputs = counts >> (2 * kCountBits) & kCountMask;
  const std::size_t slots = counts >> (3 * kCountBits) & kCountMask;
  // Each loop must advance next by as many words as packCheck pushed for that part, or all later
  // parts are compared out of step.
  const std::uint64_t *next = w + kHeadWords;
  for (std::size_t g = 0; g < guards; ++g, ++next)
    if (!GuardWhole(reinterpret_cast<const unsigned char *>(
            static_cast<std::uintptr_t>(*next))))
      return false;
  const ssInputPort *in = S->ports.inputs;
  const ssOutputPort *out = S->ports.outputs;
  for (std::size_t p = 0; p < inputs; ++p, ++next)
    differ |= WordAt(&in[p]) ^ *next;
  for (std::size_t p = 0; p < outputs; ++p, next += 2)
    differ |=
        (WordAt(&out[p]) ^ next[0]) | (PointerWord(out[p].signal) ^ next[1]);
  for (std::size_t slot = 0; slot < slots; ++slot, next += 2)
    differ |= (WordAt(&S->sampleTimes.sampleTimes[slot]) ^ next[0]) |
              (WordAt(&S->sampleTimes.offsetTimes[slot]) ^ next[1]);
  if (counts >> kRatesBit != 0) {
    for (std::size_t p = 0; p < inputs; ++p, next += 2)
      differ |= (WordAt(&in[p].sampleTime) ^ next[0]) |
                (WordAt(&in[p].offsetTime) ^ next[1]);
    for (std::size_t p = 0; p < outputs; ++p, next += 2)
      differ |= (WordAt(&out[p].sampleTime) ^ next[0]) |
                (WordAt(&out[p].offsetTime) ^ next[1]);
  }
  return differ == 0;
}

// The fast path for a call that changed nothing. A block without a span, or one whose span
// differs, goes through the full comparison, which also does the repairs and the message.
bool Simulation::checkCall(Block &block, int flag) {
  const std::size_t b = static_cast<std::size_t>(block.index());
  // The size test covers calls made before packChecks has filled the table.
  if (b < packedCheckAt_.size() && packedCheckAt_[b] != kNotPacked &&
      leftAsPacked(packedCheckAt_[b]))
    return true;
  return checkCallWhole(block, flag);
}

// Goes over the same ground as leftAsCompiled, now with texts and repairs. It does not stop at the
// first fault: everything is put back, while only the first fault is reported.
bool Simulation::checkCallWhole(Block &block, int flag) {
  const std::size_t b = static_cast<std::size_t>(block.index());
  if (b >= blocks_.size()) return true;
  BlockSimulation &sim = blocks_[b];
  if (sim.guards.empty() && !sim.portsCompiled) return true;
  if (leftAsCompiled(block, sim)) return true;
  const char *method = MethodName(flag);
  const std::string in =
      std::string(" in ") + (method != nullptr ? method : "a call");
  std::string fault;  // the first the call left
  // The texts quote the changed value, so each call must come before the line that restores it.
  const auto found = [&](const std::string &text) {
    if (fault.empty()) fault = block.path() + text + in;
  };
  const unsigned char *guard = Guard();
  for (const GuardZone &zone : sim.guards) {
    if (std::memcmp(zone.at, guard, kGuardBytes) == 0) continue;
    found(" wrote past the end of " + ZoneName(zone));
    // Armed again, so that the next check reports a new overrun and not this one.
    std::memcpy(zone.at, guard, kGuardBytes);
  }
  SimStruct *S = block.record();
  if (sim.portsCompiled) {
    for (std::size_t p = 0; p < sim.compiledInputs.size(); ++p) {
      ssInputPort &port = S->ports.inputs[p];
      const ssCompiledPort &c = sim.compiledInputs[p];
      if (port.width != c.width)
        found(" changed the width of input port " + std::to_string(p) +
              " after compilation (from " + std::to_string(c.width) + " to " +
              std::to_string(port.width) + ")");
      if (port.dataType != c.dataType)
        found(" changed the data type of input port " + std::to_string(p) +
              " after compilation (from " + model_.typeName(c.dataType) +
              " to " + model_.typeName(port.dataType) + ")");
      // Written whether or not they changed, as an equal value does no harm.
      port.width = c.width;
      port.dataType = c.dataType;
    }
    for (std::size_t p = 0; p < sim.compiledOutputs.size(); ++p) {
      ssOutputPort &port = S->ports.outputs[p];
      const ssCompiledPort &c = sim.compiledOutputs[p];
      if (port.width != c.width)
        found(" changed the width of output port " + std::to_string(p) +
              " after compilation (from " + std::to_string(c.width) + " to " +
              std::to_string(port.width) + ")");
      if (port.dataType != c.dataType)
        found(" changed the data type of output port " + std::to_string(p) +
              " after compilation (from " + model_.typeName(c.dataType) +
              " to " + model_.typeName(port.dataType) + ")");
      port.width = c.width;
      port.dataType = c.dataType;
      // The signal is the host's buffer, whatever the block put there.
      if (p < sim.outputs.size())
        port.signal =
            sim.outputs[p].empty() ? port.signal : sim.outputs[p].data();
    }
  }
  if (sim.timesCompiled) {
    const int count = S->sampleTimes.count;
    // A block of port-based sample times declared them so, whatever number
    // the host compiled from its ports.
    const int declared = sim.portBased ? PORT_BASED_SAMPLE_TIMES : count;
    if (S->sizes[SS_SIZES_NUM_SAMPLE_TIMES] != declared) {
      found(
          " changed its number of sample times after mdlInitializeSizes "
          "(from " +
          std::to_string(declared) + " to " +
          std::to_string(S->sizes[SS_SIZES_NUM_SAMPLE_TIMES]) + ")");
      S->sizes[SS_SIZES_NUM_SAMPLE_TIMES] = declared;
    }
    const std::size_t inputs = sim.compiledInputs.size();
    for (std::size_t i = 0; 2 * i < sim.compiledPortRates.size(); ++i) {
      const PortRateRef rate = PortRateAt(S, inputs, i);
      const double wasPeriod = sim.compiledPortRates[2 * i];
      const double wasOffset = sim.compiledPortRates[2 * i + 1];
      if (SameBits(rate.period, wasPeriod) && SameBits(rate.offset, wasOffset))
        continue;
      found(std::string(" changed the sample time of ") +
            (rate.output ? "output" : "input") + " port " +
            std::to_string(rate.port) + " after compilation (from period " +
            NumberText(wasPeriod) + ", offset " + NumberText(wasOffset) +
            " to period " + NumberText(rate.period) + ", offset " +
            NumberText(rate.offset) + ")");
      // Assigned through the references, this restores the port in the record itself.
      rate.period = wasPeriod;
      rate.offset = wasOffset;
    }
    for (int slot = 0; slot < count; ++slot) {
      real_T &period = S->sampleTimes.sampleTimes[slot];
      real_T &offset = S->sampleTimes.offsetTimes[slot];
      const double wasPeriod = sim.compiledTimes[slot];
      const double wasOffset = sim.compiledTimes[count + slot];
      if (SameBits(period, wasPeriod) && SameBits(offset, wasOffset)) continue;
      found(" changed sample time " + std::to_string(slot) +
            " after mdlInitializeSampleTimes (from period " +
            NumberText(wasPeriod) + ", offset " + NumberText(wasOffset) +
            " to period " + NumberText(period) + ", offset " +
            NumberText(offset) + ")");
      period = wasPeriod;
      offset = wasOffset;
    }
  }
  if (sim.vectorsCompiled) {
    const struct {
      int entry;
      int_T compiled;
      const char *what;
    } counts[] = {
        {SS_SIZES_NUM_DISC_STATES, sim.data.numDiscStates, "discrete states"},
        {SS_SIZES_NUM_CONT_STATES, sim.data.numContStates, "continuous states"},
        {SS_SIZES_NUM_RWORK, sim.data.numRWork, "real work elements"},
        {SS_SIZES_NUM_IWORK, sim.data.numIWork, "integer work elements"},
        {SS_SIZES_NUM_PWORK, sim.data.numPWork, "pointer work elements"},
        {SS_SIZES_NUM_MODES, sim.data.numModes, "modes"},
    };
    for (const auto &count : counts) {
      // A negative count was taken as none.
      const int_T now = S->sizes[count.entry];
      // The same tolerance as in leftAsCompiled; the two must agree, or a count accepted there
      // would be reported here when something else differs.
      if (now == count.compiled || (count.compiled == 0 && now < 0)) continue;
      found(std::string(" changed its number of ") + count.what +
            " after compilation (from " + std::to_string(count.compiled) +
            " to " + std::to_string(now) + ")");
      S->sizes[count.entry] = count.compiled;
    }
  }
  // Also empty when an output's signal pointer was the only difference: it is put back without a
  // text, and the call passes.
  if (fault.empty()) return true;
  Failure failure;
  failure.block = block.index();
  failure.method = method;
  failure.message = std::move(fault);
  return model_.fail(std::move(failure));
}

// Adds to the model's running total only when the sum stays within kMaxModelBytes; a refused
// request leaves the total unchanged.
bool Simulation::charge(Block &block, uint64_t bytes, const std::string &what) {
  // The first test keeps the subtraction from wrapping, and the sum is not formed until it is
  // known to fit. With a limit of 100 and 70 in use, 30 passes (70 <= 70) and 40 is refused (70 >
  // 60).
  if (bytes <= kMaxModelBytes && bytes_ <= kMaxModelBytes - bytes) {
    bytes_ += bytes;
    return true;
  }
  return fail(block, PastModelBudget(what, bytes, bytes_));
}

}  // namespace simhost
