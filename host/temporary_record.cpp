// One zero-filled host block holds the temporary record, its model
// information record, port records for the block's ports, then the
// parameter slots and their attribute words. A command-line call thus costs
// the host one small allocation beside its result; larger port counts get
// blocks of their own, which a later registration of as many ports reuses.
#include "host/temporary_record.h"

#include <cstring>

namespace orvane {
namespace entry {
namespace {

bool portRecordsRefused = false;

constexpr int_T kInlineInputPorts = 12;
constexpr int_T kInlineOutputPorts = 2;

// Port records of one direction: the inline ones, or a host block of its
// own for larger counts, kept so that a later registration reuses it.
template <typename Port, int_T Inline>
struct PortRecords {
  Port inlineRecords[Inline];
  Port *extra;
  int_T extraCapacity;
};

struct TemporaryRecord {
  SimStruct record;  // first: the record's address is the block's
  ssModelInfo info;
  PortRecords<ssInputPort, kInlineInputPorts> inputs;
  PortRecords<ssOutputPort, kInlineOutputPorts> outputs;
};
static_assert(sizeof(TemporaryRecord) % alignof(const mxArray *) == 0,
              "parameter slots follow the head aligned");

// The temporary record's port-count registration: after each one the
// record holds exactly count zero-filled port records in *ports (null for
// none), whatever an earlier registration left there.
template <typename Port, int_T Inline>
int_T RegisterPorts(SimStruct *S, PortRecords<Port, Inline> &owned, int_T count,
                    int_T sizesEntry, Port **ports) {
  if (count < 0) return 0;
  Port *records = nullptr;
  if (count > Inline && count > owned.extraCapacity) {
    // A block already taken stays with the host, which reclaims it when
    // the call ends.
    records =
        static_cast<Port *>(mxCalloc(static_cast<size_t>(count), sizeof(Port)));
    if (records == nullptr) {
      portRecordsRefused = true;
      return 0;
    }
    owned.extra = records;
    owned.extraCapacity = count;
  } else if (count > 0) {
    records = count > Inline ? owned.extra : owned.inlineRecords;
    std::memset(static_cast<void *>(records), 0,
                static_cast<size_t>(count) * sizeof(Port));
  }
  S->sizes[sizesEntry] = count;
  *ports = records;
  S->sizes[SS_SIZES_FLAGS] |=
      static_cast<int_T>(SS_FLAG_PORT_COUNTS_REGISTERED);
  return 1;
}

int_T RegisterInputPorts(void *arg, int_T count) {
  auto *S = static_cast<SimStruct *>(arg);
  auto *temporary = reinterpret_cast<TemporaryRecord *>(S);
  return RegisterPorts(S, temporary->inputs, count, SS_SIZES_NUM_INPUT_PORTS,
                       &S->ports.inputs);
}

int_T RegisterOutputPorts(void *arg, int_T count) {
  auto *S = static_cast<SimStruct *>(arg);
  auto *temporary = reinterpret_cast<TemporaryRecord *>(S);
  return RegisterPorts(S, temporary->outputs, count, SS_SIZES_NUM_OUTPUT_PORTS,
                       &S->ports.outputs);
}

}  // namespace

SimStruct *MakeTemporaryRecord(const SFunctionMethods &methods, int nrhs,
                               const mxArray *prhs[]) {
  const int count = nrhs > 4 ? nrhs - 4 : 0;
  const size_t slots = static_cast<size_t>(count);
  const size_t bytes = sizeof(TemporaryRecord) +
                       slots * (sizeof(const mxArray *) + sizeof(uint_T));
  auto *block = static_cast<unsigned char *>(mxCalloc(1, bytes));
  if (block == nullptr) return nullptr;
  auto *head = reinterpret_cast<TemporaryRecord *>(block);
  auto *params =
      reinterpret_cast<const mxArray **>(block + sizeof(TemporaryRecord));
  auto *attributes = reinterpret_cast<uint_T *>(params + slots);

  SimStruct *S = &head->record;
  S->mdlInfo = &head->info;
  S->root = S;
  head->info.simMode = 1;
  for (int i = 0; i < count; ++i) params[i] = prhs[4 + i];
  S->sfcnParams.count = count;
  S->sfcnParams.params = params;
  S->sfcnParams.attributes = attributes;
  S->modelName = methods.name;
  S->path = methods.name;
  S->ports.regNumInputPorts = RegisterInputPorts;
  S->ports.regNumOutputPorts = RegisterOutputPorts;
  S->ports.arg = S;
  return S;
}

void ClearPortRecordsRefused() { portRecordsRefused = false; }
bool PortRecordsRefused() { return portRecordsRefused; }

}  // namespace entry
}  // namespace orvane
