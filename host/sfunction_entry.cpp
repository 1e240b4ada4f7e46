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
#include "host/method_dispatch.h"
#include "host/temporary_record.h"

namespace {

using namespace orvane::entry;

constexpr int kTextAreaSize = 256;
constexpr const char *kNameExempt = "simulink_only_sfcn";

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

// The record an address-carrying state argument names: a real dense double
// of exactly two rows whose last element is the version value. The host
// never passes a record in a sparse array, whose stored values are not its
// elements in order. Where the host can tell that no record is at the
// address, the call is one without a record.
SimStruct *RecordFromState(const mxArray *state) {
  if (state == nullptr || !mxIsDouble(state) || mxIsComplex(state) ||
      mxIsSparse(state) || mxGetM(state) != 2 ||
      mxGetNumberOfElements(state) < 2)
    return nullptr;
  const double *values = mxGetPr(state);
  if (values == nullptr) return nullptr;
  const size_t count = mxGetNumberOfElements(state);
  if (values[count - 1] != SS_RECORD_VERSION) return nullptr;
  const double address = std::trunc(values[0]);
  // Only a positive address that an integer of pointer width can hold.
  if (!(address >= 1.0 && address < 18446744073709551616.0)) return nullptr;
  const auto bits = static_cast<uint64_t>(address);
  if (bits > UINTPTR_MAX) return nullptr;
  auto *record = reinterpret_cast<SimStruct *>(static_cast<uintptr_t>(bits));
#ifdef ORVANE_BACKEND_OCTAVE
  // Under Octave no host hands a record over this way: whatever the
  // numbers, the call comes from the command line and gets a temporary
  // record, never a read of an address someone typed.
  (void)record;
  return nullptr;
#else
  // A host that keeps its records tells whether this is one; one that
  // cannot tell is taken at its word, as the platform is.
  return mexIsHostRecord(record) == 0 ? nullptr : record;
#endif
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

// The optional methods the module gives; none are registered otherwise.
void RegisterOptionalMethods(const SFunctionOptionalMethods *optional,
                             SimStruct *S) {
  S->optionalMethods = ssOptionalMethods{};
  S->mdlJacobian = nullptr;
  if (optional == nullptr) return;
  S->mdlJacobian = optional->mdlJacobian;
  S->optionalMethods.mdlProcessParameters = optional->mdlProcessParameters;
  S->optionalMethods.mdlGetTimeOfNextVarHit = optional->mdlGetTimeOfNextVarHit;
  S->optionalMethods.mdlZeroCrossings = optional->mdlZeroCrossings;
  // The record's method table has always had the port sample time entries
  // that flags 122 and 123 run; only a module's optional table fills them.
  S->methods.mdlSetInputPortSampleTime = optional->mdlSetInputPortSampleTime;
  S->methods.mdlSetOutputPortSampleTime = optional->mdlSetOutputPortSampleTime;
}

struct Module {
  const SFunctionMethods &methods;
  const SFunctionFurtherMethods *further;
  const SFunctionOptionalMethods *optional;
};

std::string SizesCall(const Module &module, int nlhs, mxArray *plhs[], int nrhs,
                      const mxArray *prhs[]) {
  const SFunctionMethods &methods = module.methods;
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
  if (flagValue != SS_CALL_INITIALIZE_SIZES)
    return Format("Invalid flag passed to %s", id().c_str());

  SimStruct *S = RecordFromState(prhs[1]);
  if (S != nullptr) {
    const char *modelName = S->modelName != nullptr ? S->modelName : "";
    // A record under this name is exempt from the comparison.
    if (std::strcmp(modelName, kNameExempt) != 0 &&
        std::strcmp(modelName, methods.name) != 0)
      return Format(
          "S-function name mismatch. Name in source is \"#define "
          "S_FUNCTION_NAME %s\", whereas name of the S-function MEX file is "
          "\"%s\". The source needs to be updated",
          methods.name, modelName);
    RegisterMethods(methods, S);
    RegisterFurtherMethods(module.further, S);
    RegisterOptionalMethods(module.optional, S);
  } else {
    S = MakeTemporaryRecord(methods, nrhs, prhs);
    if (S == nullptr)
      return Format("%s could not obtain memory for its block record",
                    id().c_str());
  }

  S->sizes[SS_SIZES_VERSION] = SS_RECORD_VERSION;
  ClearPortRecordsRefused();
  methods.mdlInitializeSizes(S);
  if (PortRecordsRefused())
    return Format("%s could not obtain memory for its port records",
                  id().c_str());

  mxArray *result = mxCreateDoubleMatrix(SS_SIZES_COUNT, 1, mxREAL);
  if (result == nullptr)
    return Format("%s could not obtain memory for its sizes", id().c_str());
  double *values = mxGetPr(result);
  for (int i = 0; i < SS_SIZES_COUNT; ++i) values[i] = S->sizes[i];

  S->sizes[SS_SIZES_OPTIONS] |= static_cast<int_T>(SS_ENTRY_OPTION_BIT);
  for (int i = SS_SIZES_UNSIGNED_FIRST; i <= SS_SIZES_UNSIGNED_LAST; ++i)
    values[i] = static_cast<uint_T>(S->sizes[i]);
  values[SS_SIZES_OPTIONS] = static_cast<uint_T>(S->sizes[SS_SIZES_OPTIONS]);
  plhs[0] = result;
  return std::string();
}

// A sizes call, or a method call that names no record.
std::string Dispatch(const Module &module, int nlhs, mxArray *plhs[], int nrhs,
                     const mxArray *prhs[]) {
  if (nlhs >= 0) return SizesCall(module, nlhs, plhs, nrhs, prhs);
  return Format("%s was given a method call without a block record",
                Identity(module.methods).c_str());
}

// Every call but a method call with its record; out of line, so that the
// call at every step carries none of its frame.
[[gnu::noinline]] void OtherCall(const Module &module, int nlhs,
                                 mxArray *plhs[], int nrhs,
                                 const mxArray *prhs[]) {
  std::string error;
  RunGuarded([&] { error = Dispatch(module, nlhs, plhs, nrhs, prhs); }, &error);
  // Outside every handler: the host ends the call from here.
  if (!error.empty()) mexErrMsgTxt(error.c_str());
}

// The record of a method call, the host's call at every step; null for
// any other call.
SimStruct *MethodCallRecord(int nlhs, mxArray *plhs[]) {
  if (nlhs >= 0 || plhs == nullptr) return nullptr;
  return reinterpret_cast<SimStruct *>(plhs[1]);
}

}  // namespace

void RunSFunctionEntry(const SFunctionMethods *methods, int nlhs,
                       mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntryWith(methods, nullptr, nlhs, plhs, nrhs, prhs);
}

void RunSFunctionEntryWith(const SFunctionMethods *methods,
                           const SFunctionFurtherMethods *further, int nlhs,
                           mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntryWithOptional(methods, further, nullptr, nlhs, plhs, nrhs,
                                prhs);
}

void RunSFunctionEntryWithOptional(const SFunctionMethods *methods,
                                   const SFunctionFurtherMethods *further,
                                   const SFunctionOptionalMethods *optional,
                                   int nlhs, mxArray *plhs[], int nrhs,
                                   const mxArray *prhs[]) {
  if (methods == nullptr || methods->name == nullptr ||
      methods->mdlInitializeSizes == nullptr ||
      methods->mdlInitializeSampleTimes == nullptr)
    mexErrMsgTxt("S-function entry without its name and required methods");
  SetCallModule(further);
  if (SimStruct *S = MethodCallRecord(nlhs, plhs)) {
    // The host's call at every step: no text is made on its way. An
    // unreadable flag names no method.
    int flag = 0;
    if (!ReadMethodFlag(nrhs, prhs, &flag)) flag = 0;
    std::string escaped;
    // Outside every handler: the host ends the call from here.
    if (!RunGuarded([&] { MethodCall(*methods, S, flag); }, &escaped))
      mexErrMsgTxt(escaped.c_str());
    return;
  }
  OtherCall(Module{*methods, further, optional}, nlhs, plhs, nrhs, prhs);
}
