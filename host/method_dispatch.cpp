#include "host/method_dispatch.h"

#include <cstddef>

namespace orvane {
namespace entry {
namespace {

constexpr const char *kVarHitRefusal =
    "To have a variable sample time, you must define "
    "MDL_GET_TIME_OF_NEXT_VAR_HIT and add a mdlGetTimeOfNextVarHit routine";
constexpr const char *kZeroCrossingsRefusal =
    "To have nonsampled zero crossings, you must define MDL_ZERO_CROSSINGS "
    "and have a mdlZeroCrossings routine";
constexpr const char *kInvalidFlag = "Invalid flag encountered in simulink";

// What one method call hands a method: the port the host names and the
// current call's scratch values.
struct Call {
  const SFunctionMethods &methods;
  SimStruct *S;
  int_T port;
  const ssModelInfo &info;
  bool dimsMethods;  // the port width entries hold dimension methods
};

// Runs a method the record may lack; false when it has none.
template <typename Method, typename... Args>
bool Invoke(Method method, SimStruct *S, Args... args) {
  if (method == nullptr) return false;
  method(S, args...);
  return true;
}

// One flag: its method, run through `run`, which answers false when the
// block has none; the error status `refusal` then says so.
struct MethodRow {
  int flag;
  const char *refusal;
  bool (*run)(const Call &call);
};

const SFunctionFurtherMethods *callModule = nullptr;

// The adapters between the record's port entries, which carry the value by
// address, and the block's methods, which take it by value.
template <void (*SFunctionFurtherMethods::*Method)(SimStruct *, int_T, int_T)>
void ByValue(SimStruct *S, int_T port, void *arg) {
  if (callModule != nullptr && callModule->*Method != nullptr && arg != nullptr)
    (callModule->*Method)(S, port, *static_cast<const int_T *>(arg));
}

constexpr MethodRow kMethodRows[] = {
    {SS_CALL_INITIALIZE_SAMPLE_TIMES, nullptr,
     [](const Call &c) {
       c.methods.mdlInitializeSampleTimes(c.S);
       return true;
     }},
    // The defaults' refusals, unless the module registered the method.
    {SS_CALL_GET_TIME_OF_NEXT_VAR_HIT, kVarHitRefusal,
     [](const Call &c) {
       return Invoke(c.S->optionalMethods.mdlGetTimeOfNextVarHit, c.S);
     }},
    // Absent outputs and terminate methods have nothing to do.
    {SS_CALL_OUTPUTS, nullptr,
     [](const Call &c) {
       Invoke(c.methods.mdlOutputs, c.S, c.port == -2 ? -2 : 0);
       return true;
     }},
    {SS_CALL_TERMINATE, nullptr,
     [](const Call &c) {
       Invoke(c.methods.mdlTerminate, c.S);
       return true;
     }},
    {SS_CALL_ZERO_CROSSINGS, kZeroCrossingsRefusal,
     [](const Call &c) {
       return Invoke(c.S->optionalMethods.mdlZeroCrossings, c.S);
     }},
    // Only a module that registered them has these; for any other the flag
    // is invalid.
    {SS_CALL_UPDATE, kInvalidFlag,
     [](const Call &c) {
       return Invoke(c.S->stateMethods.mdlUpdate, c.S, c.port == -2 ? -2 : 0);
     }},
    {SS_CALL_DERIVATIVES, kInvalidFlag,
     [](const Call &c) {
       return Invoke(c.S->stateMethods.mdlDerivatives, c.S);
     }},
    {SS_CALL_INITIALIZE_CONDITIONS, kInvalidFlag,
     [](const Call &c) {
       return Invoke(c.S->stateMethods.mdlInitializeConditions, c.S);
     }},
    {SS_CALL_START, kInvalidFlag,
     [](const Call &c) { return Invoke(c.S->stateMethods.mdlStart, c.S); }},
    {SS_CALL_PROCESS_PARAMETERS, kInvalidFlag,
     [](const Call &c) {
       return Invoke(c.S->optionalMethods.mdlProcessParameters, c.S);
     }},
    {SS_CALL_JACOBIAN, kInvalidFlag,
     [](const Call &c) { return Invoke(c.S->mdlJacobian, c.S); }},
    {SS_CALL_SET_WORK_WIDTHS, "Unexpected call to mdlSetWorkWidths",
     [](const Call &c) { return Invoke(c.S->methods.mdlSetWorkWidths, c.S); }},
    {SS_CALL_CHECK_PARAMETERS, "Unexpected call to mdlCheckParameters",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlCheckParameters, c.S);
     }},
    {SS_CALL_SET_INPUT_PORT_DATA_TYPE,
     "Unexpected call to mdlSetInputPortDataType",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetInputPortDataType, c.S, c.port,
                     c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_OUTPUT_PORT_DATA_TYPE,
     "Unexpected call to mdlSetOutputPortDataType",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetOutputPortDataType, c.S, c.port,
                     c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_INPUT_PORT_WIDTH, "Unexpected call to mdlSetInputPortWidth",
     [](const Call &c) {
       return !c.dimsMethods && Invoke(c.S->methods.inputPortWidthOrDims.width,
                                       c.S, c.port, c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_OUTPUT_PORT_WIDTH, "Unexpected call to mdlSetOutputPortWidth",
     [](const Call &c) {
       return !c.dimsMethods && Invoke(c.S->methods.outputPortWidthOrDims.width,
                                       c.S, c.port, c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_INPUT_PORT_COMPLEX,
     "Unexpected call to mdlSetInputPortComplexSignal",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetInputPortComplexSignal, c.S, c.port,
                     c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_OUTPUT_PORT_COMPLEX,
     "Unexpected call to mdlSetOutputPortComplexSignal",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetOutputPortComplexSignal, c.S, c.port,
                     c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_INPUT_PORT_SAMPLE_TIME,
     "Unexpected call to mdlSetInputPortSampleTime",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetInputPortSampleTime, c.S, c.port,
                     c.info.scratch.sampleTime, c.info.scratch.offsetTime);
     }},
    {SS_CALL_SET_OUTPUT_PORT_SAMPLE_TIME,
     "Unexpected call to mdlSetOutputPortSampleTime",
     [](const Call &c) {
       return Invoke(c.S->methods.mdlSetOutputPortSampleTime, c.S, c.port,
                     c.info.scratch.sampleTime, c.info.scratch.offsetTime);
     }},
    {SS_CALL_SET_INPUT_PORT_DIMS,
     "Unexpected call to mdlSetInputPortDimensionInfo",
     [](const Call &c) {
       return c.dimsMethods && Invoke(c.S->methods.inputPortWidthOrDims.dims,
                                      c.S, c.port, c.info.scratch.dims);
     }},
    {SS_CALL_SET_OUTPUT_PORT_DIMS,
     "Unexpected call to mdlSetOutputPortDimensionInfo",
     [](const Call &c) {
       return c.dimsMethods && Invoke(c.S->methods.outputPortWidthOrDims.dims,
                                      c.S, c.port, c.info.scratch.dims);
     }},
    {SS_CALL_SET_INPUT_PORT_FRAME_DATA,
     "Unexpected call to mdlSetInputPortFrameData",
     [](const Call &c) {
       return Invoke(c.S->defaultPortMethods.mdlSetInputPortFrameData, c.S,
                     c.port, c.info.scratch.ptrArg);
     }},
    {SS_CALL_SET_DEFAULT_PORT_DIMS,
     "Unexpected call to mdlSetDefaultPortDimensionInfo",
     [](const Call &c) {
       return Invoke(c.S->defaultPortMethods.mdlSetDefaultPortDimensionInfo,
                     c.S);
     }},
    {SS_CALL_SET_DEFAULT_PORT_DATA_TYPES,
     "Unexpected call to mdlSetDefaultPortDataTypes",
     [](const Call &c) {
       return Invoke(c.S->defaultPortMethods.mdlSetDefaultPortDataTypes, c.S);
     }},
    {SS_CALL_SET_DEFAULT_PORT_COMPLEX,
     "Unexpected call to mdlSetDefaultPortComplexSignals",
     [](const Call &c) {
       return Invoke(c.S->defaultPortMethods.mdlSetDefaultPortComplexSignals,
                     c.S);
     }},
};

// Each flag's row, by the flag's place from the lowest: made once, when
// the module is built, so that a call finds its row at once.
constexpr std::size_t kRowCount = sizeof kMethodRows / sizeof *kMethodRows;
constexpr int FlagBound(bool highest) {
  int bound = kMethodRows[0].flag;
  for (const MethodRow &row : kMethodRows)
    if (highest ? row.flag > bound : row.flag < bound) bound = row.flag;
  return bound;
}
constexpr int kLowestFlag = FlagBound(false);
constexpr int kFlagSpan = FlagBound(true) - kLowestFlag + 1;
struct RowIndex {
  signed char row[kFlagSpan];  // -1: no row
};
static_assert(kRowCount < 128, "a row's place fits the index");
constexpr RowIndex MakeRowIndex() {
  RowIndex index{};
  for (int i = 0; i < kFlagSpan; ++i) index.row[i] = -1;
  // The first row of a flag holds, as a scan of the table would find it.
  for (std::size_t r = kRowCount; r-- > 0;)
    index.row[kMethodRows[r].flag - kLowestFlag] = static_cast<signed char>(r);
  return index;
}
constexpr RowIndex kRowIndex = MakeRowIndex();

const MethodRow *FindRow(int flag) {
  // In unsigned arithmetic: a flag below the lowest wraps past the span.
  const unsigned place =
      static_cast<unsigned>(flag) - static_cast<unsigned>(kLowestFlag);
  if (place >= static_cast<unsigned>(kFlagSpan)) return nullptr;
  const int row = kRowIndex.row[place];
  return row < 0 ? nullptr : &kMethodRows[row];
}

}  // namespace

void DefaultVarHit(SimStruct *S) { ssSetErrorStatus(S, kVarHitRefusal); }

void DefaultZeroCrossings(SimStruct *S) {
  ssSetErrorStatus(S, kZeroCrossingsRefusal);
}

void RegisterFurtherMethods(const SFunctionFurtherMethods *further,
                            SimStruct *S) {
  if (further == nullptr) return;
  const bool dims = (static_cast<uint_T>(S->sizes[SS_SIZES_FLAGS]) &
                     SS_FLAG_PORT_DIMS_METHODS) != 0;
  if (further->mdlCheckParameters != nullptr)
    S->methods.mdlCheckParameters = further->mdlCheckParameters;
  if (further->mdlSetWorkWidths != nullptr)
    S->methods.mdlSetWorkWidths = further->mdlSetWorkWidths;
  if (further->mdlStart != nullptr)
    S->stateMethods.mdlStart = further->mdlStart;
  if (further->mdlInitializeConditions != nullptr)
    S->stateMethods.mdlInitializeConditions = further->mdlInitializeConditions;
  if (further->mdlUpdate != nullptr)
    S->stateMethods.mdlUpdate = further->mdlUpdate;
  if (further->mdlDerivatives != nullptr)
    S->stateMethods.mdlDerivatives = further->mdlDerivatives;
  if (!dims && further->mdlSetInputPortWidth != nullptr)
    S->methods.inputPortWidthOrDims.width =
        ByValue<&SFunctionFurtherMethods::mdlSetInputPortWidth>;
  if (!dims && further->mdlSetOutputPortWidth != nullptr)
    S->methods.outputPortWidthOrDims.width =
        ByValue<&SFunctionFurtherMethods::mdlSetOutputPortWidth>;
  if (further->mdlSetInputPortDataType != nullptr)
    S->methods.mdlSetInputPortDataType =
        ByValue<&SFunctionFurtherMethods::mdlSetInputPortDataType>;
  if (further->mdlSetOutputPortDataType != nullptr)
    S->methods.mdlSetOutputPortDataType =
        ByValue<&SFunctionFurtherMethods::mdlSetOutputPortDataType>;
}

void SetCallModule(const SFunctionFurtherMethods *further) {
  callModule = further;
}

bool ReadMethodFlag(int nrhs, const mxArray *prhs[], int *flag) {
  if (nrhs < 4 || prhs[3] == nullptr) return false;
  double value = 0.0;
#ifndef ORVANE_BACKEND_OCTAVE
  // The host's flag is a double: its element read at once, an empty
  // array having none (the embedded services' mxGetPr answers null for it;
  // Octave, which gives no promise of that, never makes a method call).
  if (mxGetClassID(prhs[3]) == mxDOUBLE_CLASS) {
    const double *element = mxGetPr(prhs[3]);
    if (element == nullptr) return false;
    value = *element;
  } else
#endif
  {
    if (mxIsEmpty(prhs[3]) || !(mxIsNumeric(prhs[3]) || mxIsLogical(prhs[3])))
      return false;
    value = mxGetScalar(prhs[3]);
  }
  // Whether its truncation toward zero fits an int (false for NaN); the
  // conversion then truncates.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return false;
  *flag = static_cast<int>(value);
  return true;
}

void MethodCall(const SFunctionMethods &methods, SimStruct *S, int flag) {
  static const ssModelInfo empty{};
  const Call call{methods, S, S->sizes[SS_SIZES_PORT_INDEX],
                  S->mdlInfo != nullptr ? *S->mdlInfo : empty,
                  (static_cast<uint_T>(S->sizes[SS_SIZES_FLAGS]) &
                   SS_FLAG_PORT_DIMS_METHODS) != 0};
  const MethodRow *row = FindRow(flag);
  if (row == nullptr)
    ssSetErrorStatus(S, kInvalidFlag);
  else if (!row->run(call))
    ssSetErrorStatus(S, row->refusal);
}

}  // namespace entry
}  // namespace orvane
