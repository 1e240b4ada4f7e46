// The entry template of a block module: every call from the host arrives
// here. A sizes call validates its arguments, finds or makes the block
// record, registers the methods and returns the 38 sizes; a method call runs
// the method its flag names.
#include "host/sfunction_entry.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/call_guard.h"

namespace {

constexpr double kRecordVersion = 5200229.0;
constexpr int_T kRecordVersionWord = 5200229;
constexpr uint_T kEntryOptionBit = 0x2000u;
constexpr int kTextAreaSize = 256;

// The sizes-call messages are built in a text area of 256 bytes; longer
// texts are cut, never overflowed.
std::string Format(const char *format, const char *a, const char *b = "") {
  char text[kTextAreaSize];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// How the messages name the module.
std::string Identity(const SFunctionMethods &methods) {
  return Format("MEX level2 S-function \"%s\"", methods.name);
}

void DefaultVarHit(SimStruct *S) {
  ssSetErrorStatus(S,
                   "To have a variable sample time, you must define "
                   "MDL_GET_TIME_OF_NEXT_VAR_HIT and add a "
                   "mdlGetTimeOfNextVarHit routine");
}

void DefaultZeroCrossings(SimStruct *S) {
  ssSetErrorStatus(S,
                   "To have nonsampled zero crossings, you must define "
                   "MDL_ZERO_CROSSINGS and have a mdlZeroCrossings routine");
}

// Set when the temporary record could not get its port records: the block
// then declares no ports without knowing why, so the sizes call must not
// answer as if it had succeeded.
bool portRecordsRefused = false;

// The temporary record for a command-line sizes call: one zero-filled host
// block holds the record, its model information record, port records for
// the block's ports, then the parameter slots and their attribute words. A
// command-line call thus costs the host one small allocation beside its
// result; larger port counts get blocks of their own.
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

// A record for a sizes call from the command line; the host reclaims all of
// it when the call ends.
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

// The record an address-carrying state argument names: a real double
// column of exactly two rows whose last element is the version value.
SimStruct *RecordFromState(const mxArray *state) {
  if (state == nullptr || !mxIsDouble(state) || mxIsComplex(state) ||
      mxGetM(state) != 2 || mxGetNumberOfElements(state) < 2)
    return nullptr;
  const double *values = mxGetPr(state);
  if (values == nullptr) return nullptr;
  const size_t count = mxGetNumberOfElements(state);
  if (values[count - 1] != kRecordVersion) return nullptr;
  const double address = std::trunc(values[0]);
  // Only a positive address that an integer of pointer width can hold.
  if (!(address >= 1.0 && address < 18446744073709551616.0)) return nullptr;
  const auto bits = static_cast<uint64_t>(address);
  if (bits > UINTPTR_MAX) return nullptr;
  return reinterpret_cast<SimStruct *>(static_cast<uintptr_t>(bits));
}

void RegisterMethods(const SFunctionMethods &methods, SimStruct *S) {
  S->methods.mdlInitializeSizes = methods.mdlInitializeSizes;
  if (methods.mdlSetInputPortDimensionInfo != nullptr) {
    S->methods.inputPortWidthOrDims.dims = methods.mdlSetInputPortDimensionInfo;
    S->sizes[SS_SIZES_FLAGS] |= static_cast<int_T>(SS_FLAG_PORT_DIMS_METHODS);
  }
  if (methods.mdlSetOutputPortDimensionInfo != nullptr) {
    S->methods.outputPortWidthOrDims.dims =
        methods.mdlSetOutputPortDimensionInfo;
    S->sizes[SS_SIZES_FLAGS] |= static_cast<int_T>(SS_FLAG_PORT_DIMS_METHODS);
  }
  S->methods.mdlInitializeSampleTimes = methods.mdlInitializeSampleTimes;
  S->methods.mdlGetTimeOfNextVarHit = DefaultVarHit;
  S->methods.mdlOutputs = methods.mdlOutputs;
  S->methods.mdlZeroCrossings = DefaultZeroCrossings;
  S->methods.mdlTerminate = methods.mdlTerminate;
}

bool IsWholeNumber(double value) { return value == std::trunc(value); }

std::string SizesCall(const SFunctionMethods &methods, int nlhs,
                      mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  // Formatted only on the way to an error, so a good call costs nothing.
  const auto id = [&methods] { return Identity(methods); };
  if (nrhs < 4)
    return Format("%s must be called with at least 4 right hand arguments",
                  id().c_str());
  if (nlhs > 1)
    return Format("%s called with too many left hand arguments", id().c_str());

  const mxArray *flag = prhs[3];
  if (flag == nullptr || mxGetM(flag) * mxGetN(flag) != 1 ||
      mxIsComplex(flag) || !mxIsNumeric(flag))
    return Format(
        "The 4th right hand argument, FLAG, passed to %s must be an integer",
        id().c_str());
  // Read by class, so that a flag of any numeric class counts by its value.
  const double flagValue = mxGetScalar(flag);
  if (!IsWholeNumber(flagValue))
    return Format(
        "The 4th right hand argument, FLAG, passed to %s must be an integer",
        id().c_str());
  if (flagValue != 0.0)
    return Format("Invalid flag passed to %s", id().c_str());

  SimStruct *S = RecordFromState(prhs[1]);
  if (S != nullptr) {
    const char *modelName = S->modelName != nullptr ? S->modelName : "";
    if (std::strcmp(modelName, methods.name) != 0)
      return Format(
          "S-function name mismatch. Name in source is \"#define "
          "S_FUNCTION_NAME %s\", whereas name of the S-function MEX file is "
          "\"%s\". The source needs to be updated",
          methods.name, modelName);
    RegisterMethods(methods, S);
  } else {
    S = MakeTemporaryRecord(methods, nrhs, prhs);
    if (S == nullptr)
      return Format("%s could not obtain memory for its block record",
                    id().c_str());
  }

  S->sizes[SS_SIZES_VERSION] = kRecordVersionWord;
  portRecordsRefused = false;
  methods.mdlInitializeSizes(S);
  if (portRecordsRefused)
    return Format("%s could not obtain memory for its port records",
                  id().c_str());

  mxArray *result = mxCreateDoubleMatrix(SS_SIZES_COUNT, 1, mxREAL);
  if (result == nullptr)
    return Format("%s could not obtain memory for its sizes", id().c_str());
  double *values = mxGetPr(result);
  for (int i = 0; i < SS_SIZES_COUNT; ++i) values[i] = S->sizes[i];

  S->sizes[SS_SIZES_OPTIONS] |= static_cast<int_T>(kEntryOptionBit);
  for (int i = SS_SIZES_UNSIGNED_FIRST; i <= SS_SIZES_UNSIGNED_LAST; ++i)
    values[i] = static_cast<uint_T>(S->sizes[i]);
  values[SS_SIZES_OPTIONS] = static_cast<uint_T>(S->sizes[SS_SIZES_OPTIONS]);
  plhs[0] = result;
  return std::string();
}

// The method-call flag: the first element truncated toward zero, when it is
// a finite number that an int can hold.
bool ReadMethodFlag(int nrhs, const mxArray *prhs[], int *flag) {
  if (nrhs < 4 || prhs[3] == nullptr || mxIsEmpty(prhs[3]) ||
      !(mxIsNumeric(prhs[3]) || mxIsLogical(prhs[3])))
    return false;
  const double value = std::trunc(mxGetScalar(prhs[3]));
  if (!(value >= -2147483648.0 && value <= 2147483647.0)) return false;
  *flag = static_cast<int>(value);
  return true;
}

void Unexpected(SimStruct *S, const char *text) { ssSetErrorStatus(S, text); }

void MethodCall(const SFunctionMethods &methods, SimStruct *S, int flag) {
  const int_T port = S->sizes[SS_SIZES_PORT_INDEX];
  const bool dimsMethods = (static_cast<uint_T>(S->sizes[SS_SIZES_FLAGS]) &
                            SS_FLAG_PORT_DIMS_METHODS) != 0;
  const ssModelInfo empty{};
  const ssModelInfo &info = S->mdlInfo != nullptr ? *S->mdlInfo : empty;
  ssMethodTable &m = S->methods;
  ssDefaultPortMethods &d = S->defaultPortMethods;

  switch (flag) {
    case 101:
      methods.mdlInitializeSampleTimes(S);
      break;
    case 103:
      DefaultVarHit(S);
      break;
    case 104:
      if (methods.mdlOutputs != nullptr)
        methods.mdlOutputs(S, port == -2 ? -2 : 0);
      break;
    case 107:
      if (methods.mdlTerminate != nullptr) methods.mdlTerminate(S);
      break;
    case 108:
      DefaultZeroCrossings(S);
      break;
    case 111:
      if (m.mdlSetWorkWidths)
        m.mdlSetWorkWidths(S);
      else
        Unexpected(S, "Unexpected call to mdlSetWorkWidths");
      break;
    case 112:
      if (m.mdlCheckParameters)
        m.mdlCheckParameters(S);
      else
        Unexpected(S, "Unexpected call to mdlCheckParameters");
      break;
    case 113:
      if (m.mdlSetInputPortDataType)
        m.mdlSetInputPortDataType(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortDataType");
      break;
    case 114:
      if (m.mdlSetOutputPortDataType)
        m.mdlSetOutputPortDataType(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetOutputPortDataType");
      break;
    case 115:
      if (!dimsMethods && m.inputPortWidthOrDims.width)
        m.inputPortWidthOrDims.width(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortWidth");
      break;
    case 116:
      if (!dimsMethods && m.outputPortWidthOrDims.width)
        m.outputPortWidthOrDims.width(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetOutputPortWidth");
      break;
    case 120:
      if (m.mdlSetInputPortComplexSignal)
        m.mdlSetInputPortComplexSignal(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortComplexSignal");
      break;
    case 121:
      if (m.mdlSetOutputPortComplexSignal)
        m.mdlSetOutputPortComplexSignal(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetOutputPortComplexSignal");
      break;
    case 122:
      if (m.mdlSetInputPortSampleTime)
        m.mdlSetInputPortSampleTime(S, port, info.scratch.sampleTime,
                                    info.scratch.offsetTime);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortSampleTime");
      break;
    case 123:
      if (m.mdlSetOutputPortSampleTime)
        m.mdlSetOutputPortSampleTime(S, port, info.scratch.sampleTime,
                                     info.scratch.offsetTime);
      else
        Unexpected(S, "Unexpected call to mdlSetOutputPortSampleTime");
      break;
    case 126:
      if (dimsMethods && m.inputPortWidthOrDims.dims)
        m.inputPortWidthOrDims.dims(S, port, info.scratch.dims);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortDimensionInfo");
      break;
    case 127:
      if (dimsMethods && m.outputPortWidthOrDims.dims)
        m.outputPortWidthOrDims.dims(S, port, info.scratch.dims);
      else
        Unexpected(S, "Unexpected call to mdlSetOutputPortDimensionInfo");
      break;
    case 128:
      if (d.mdlSetInputPortFrameData)
        d.mdlSetInputPortFrameData(S, port, info.scratch.ptrArg);
      else
        Unexpected(S, "Unexpected call to mdlSetInputPortFrameData");
      break;
    case 131:
      if (d.mdlSetDefaultPortDimensionInfo)
        d.mdlSetDefaultPortDimensionInfo(S);
      else
        Unexpected(S, "Unexpected call to mdlSetDefaultPortDimensionInfo");
      break;
    case 132:
      if (d.mdlSetDefaultPortDataTypes)
        d.mdlSetDefaultPortDataTypes(S);
      else
        Unexpected(S, "Unexpected call to mdlSetDefaultPortDataTypes");
      break;
    case 133:
      if (d.mdlSetDefaultPortComplexSignals)
        d.mdlSetDefaultPortComplexSignals(S);
      else
        Unexpected(S, "Unexpected call to mdlSetDefaultPortComplexSignals");
      break;
    default:
      Unexpected(S, "Invalid flag encountered in simulink");
      break;
  }
}

std::string Dispatch(const SFunctionMethods &methods, int nlhs, mxArray *plhs[],
                     int nrhs, const mxArray *prhs[]) {
  if (nlhs >= 0) return SizesCall(methods, nlhs, plhs, nrhs, prhs);

  SimStruct *S =
      plhs != nullptr ? reinterpret_cast<SimStruct *>(plhs[1]) : nullptr;
  if (S == nullptr)
    return Format("%s was given a method call without a block record",
                  Identity(methods).c_str());
  int flag = 0;
  // An unreadable flag names no method.
  if (!ReadMethodFlag(nrhs, prhs, &flag)) flag = 0;
  MethodCall(methods, S, flag);
  return std::string();
}

}  // namespace

void RunSFunctionEntry(const SFunctionMethods *methods, int nlhs,
                       mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  if (methods == nullptr || methods->name == nullptr ||
      methods->mdlInitializeSizes == nullptr ||
      methods->mdlInitializeSampleTimes == nullptr)
    mexErrMsgTxt("S-function entry without its name and required methods");
  std::string error;
  const std::string escaped =
      RunGuarded([&] { error = Dispatch(*methods, nlhs, plhs, nrhs, prhs); });
  if (!escaped.empty()) error = escaped;
  // Outside every handler: the host ends the call from here.
  if (!error.empty()) mexErrMsgTxt(error.c_str());
}
