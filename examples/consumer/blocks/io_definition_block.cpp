// An I/O definition block: it names a resource (a CAN frame, an ADC
// channel, ...) and the behavior its signal has there. While the model
// compiles it creates the I/O definition; at terminate it deletes it again,
// unless another block has meanwhile deleted it and made the name anew.
//
// Dialog parameters, in this order:
//   0 name       text: the definition's name (an identifier)
//   1 resource   text: the resource it occupies, or RES_NONE
//   2 behavior   text: how the signal is used, e.g. Input
//   3 shareable  flag: I/O reference blocks may refer to it
//   4 vardec     flag: the name is also claimed as a VarDec name
//   5 signal     array: its shape and class make the input port's
//
// Text parameters arrive as the dialog hands them over: character arrays
// of two rows whose first row is the text, e.g. ['ADC1';'    '].
#include "host/sfunction_entry.h"
#include "support/block_support.h"

#define S_FUNCTION_NAME_TEXT "orvane_example_io_definition"

namespace {

enum { kName, kResource, kBehavior, kShareable, kUsesVarDec, kSignal, kCount };

// A flag parameter: a real scalar, numeric or logical. False with the error
// status set otherwise.
bool ReadFlag(SimStruct *S, int_T index, int *flag) {
  const mxArray *param = ssGetSFcnParam(S, index);
  if (param == nullptr || mxGetNumberOfElements(param) != 1 ||
      mxIsComplex(param) || !(mxIsNumeric(param) || mxIsLogical(param))) {
    ssSetErrorStatus(S, index == kShareable
                            ? "The shareable parameter must be 0 or 1"
                            : "The VarDec parameter must be 0 or 1");
    return false;
  }
  *flag = mxGetScalar(param) != 0.0;
  return true;
}

// GetStringParam reads anything but a two-row character array as empty
// text, so an empty text is most often one written as a single row ('speed')
// and the refusal shows the form to write.
const char *const kNoText[] = {
    "The name parameter holds no text: write it as a two-row char array, "
    "e.g. ['speed';'     ']",
    "The resource parameter holds no text: write it as a two-row char array, "
    "e.g. ['ADC1';'    ']",
    "The behavior parameter holds no text: write it as a two-row char array, "
    "e.g. ['Input';'     ']",
};

void CreateDefinition(SimStruct *S) {
  int shareable = 0;
  int usesVarDec = 0;
  if (!ReadFlag(S, kShareable, &shareable) ||
      !ReadFlag(S, kUsesVarDec, &usesVarDec))
    return;
  char *name = GetStringParam(S, kName);
  char *resource = GetStringParam(S, kResource);
  char *behavior = GetStringParam(S, kBehavior);
  // A refusal has set the error status, which ends the compilation. The
  // block's own record remembers what it created, so that terminate
  // deletes only its own definition.
  if (name != nullptr && resource != nullptr && behavior != nullptr) {
    const char *const texts[] = {name, resource, behavior};
    const char *refusal = nullptr;
    for (int i = 0; i < 3 && refusal == nullptr; ++i)
      if (texts[i][0] == '\0') refusal = kNoText[i];
    if (refusal != nullptr)
      ssSetErrorStatus(S, refusal);
    else
      ssSetUserData(
          S, CreateIODef(S, name, resource, behavior, shareable, usesVarDec));
  }
  mxFree(name);
  mxFree(resource);
  mxFree(behavior);
}

void mdlInitializeSizes(SimStruct *S) {
  ssSetNumSFcnParams(S, kCount);
  if (ssGetSFcnParamsCount(S) != kCount) {
    ssSetErrorStatus(S, "Incorrect parameter count");
    return;
  }
  for (int_T i = 0; i < kCount; ++i) ssSetSFcnParamTunable(S, i, 0);

  if (!ssSetNumInputPorts(S, 1)) return;
  SetInputPortFromParam(S, 0, ssGetSFcnParam(S, kSignal));
  if (ssGetInputPortDataType(S, 0) == INVALID_DTYPE_ID) {
    ssSetErrorStatus(S, "The signal parameter must be numeric or logical");
    return;
  }
  ssSetInputPortDirectFeedThrough(S, 0, 1);
  if (!ssSetNumOutputPorts(S, 0)) return;
  ssSetNumSampleTimes(S, 1);

  // A sizes call from the command line has no model, so no registry.
  if (ssGetRootSS(S) != S && ssGetUserData(S) == nullptr) CreateDefinition(S);
}

void mdlInitializeSampleTimes(SimStruct *S) {
  ssSetSampleTime(S, 0, INHERITED_SAMPLE_TIME);
  ssSetOffsetTime(S, 0, 0.0);
}

// The name parameter's text (its first row) in the caller's buffer, as
// GetStringParam reads it but without host memory: terminate must release
// what the block made also when no memory can be had. A longer name than
// the buffer holds was never registered.
void ReadName(SimStruct *S, char (&name)[80]) {
  name[0] = '\0';
  const mxArray *param = ssGetSFcnParam(S, kName);
  if (param == nullptr || !mxIsChar(param) || mxGetM(param) != 2) return;
  const mxChar *chars = static_cast<const mxChar *>(mxGetData(param));
  const size_t cols = mxGetN(param);
  if (chars == nullptr || cols >= sizeof name) return;
  for (size_t i = 0; i < cols; ++i)
    name[i] = static_cast<char>(static_cast<unsigned>(chars[2 * i]) & 0xFFu);
  name[cols] = '\0';
}

// True while the registry's definition of name is still the one this block
// created. Another block may have deleted it and made the name again, and
// its new record may lie where this block's did, so the owner decides too.
// The lookup's message for a name that differs only in case is no error of
// this block: the error status is put back as it was.
bool StillOwnDefinition(SimStruct *S, const char *name) {
  const char *status = ssGetErrorStatus(S);
  const auto *found = static_cast<const IODefinition *>(
      FindDataReference(S, IO_DEF_TYPE, name));
  ssSetErrorStatus(S, status);
  return found != nullptr && found == ssGetUserData(S) && found->Owner == S;
}

void mdlTerminate(SimStruct *S) {
  if (ssGetUserData(S) == nullptr) return;
  char name[80];
  ReadName(S, name);
  if (StillOwnDefinition(S, name)) DeleteIODef(S, name);
  ssSetUserData(S, nullptr);
}

const SFunctionMethods kMethods = {S_FUNCTION_NAME_TEXT,
                                   mdlInitializeSizes,
                                   mdlInitializeSampleTimes,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   mdlTerminate};

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
  RunSFunctionEntry(&kMethods, nlhs, plhs, nrhs, prhs);
}
