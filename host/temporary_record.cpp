// One zero-filled host block holds the temporary record, its model
// information record, port records for the block's ports, then the
// parameter slots and their attribute words. A command-line call thus costs
// the host one small allocation beside its result; larger port counts get
// blocks of their own.
#include "host/temporary_record.h"

namespace orvane {
namespace entry {
namespace {

bool portRecordsRefused = false;

constexpr int_T kInlineInputPorts = 12;
constexpr int_T kInlineOutputPorts = 2;
struct TemporaryRecord {
  SimStruct record;  // first: the record's address is the block's
  ssModelInfo info;
  ssInputPort inputs[kInlineInputPorts];
  ssOutputPort outputs[kInlineOutputPorts];
};
static_assert(sizeof(TemporaryRecord) % alignof(const mxArray *) == 0,
              "parameter slots follow the head aligned");

// The temporary record's port-count registration.
int_T RegisterPorts(SimStruct *S, int_T count, bool input) {
  if (count < 0) return 0;
  auto *temporary = reinterpret_cast<TemporaryRecord *>(S);
  void *records = nullptr;
  if (count > 0 && count <= (input ? kInlineInputPorts : kInlineOutputPorts)) {
    records = input ? static_cast<void *>(temporary->inputs)
                    : static_cast<void *>(temporary->outputs);
  } else if (count > 0) {
    records = mxCalloc(static_cast<size_t>(count),
                       input ? sizeof(ssInputPort) : sizeof(ssOutputPort));
    if (records == nullptr) {
      portRecordsRefused = true;
      return 0;
    }
  }
  if (input) {
    S->sizes[SS_SIZES_NUM_INPUT_PORTS] = count;
    S->ports.inputs = static_cast<ssInputPort *>(records);
  } else {
    S->sizes[SS_SIZES_NUM_OUTPUT_PORTS] = count;
    S->ports.outputs = static_cast<ssOutputPort *>(records);
  }
  S->sizes[SS_SIZES_FLAGS] |=
      static_cast<int_T>(SS_FLAG_PORT_COUNTS_REGISTERED);
  return 1;
}

int_T RegisterInputPorts(void *arg, int_T count) {
  return RegisterPorts(static_cast<SimStruct *>(arg), count, true);
}

int_T RegisterOutputPorts(void *arg, int_T count) {
  return RegisterPorts(static_cast<SimStruct *>(arg), count, false);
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
