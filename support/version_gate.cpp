#include "support/version_gate.h"

#include <new>

#include "support/version_gate_internal.h"

namespace {

constexpr double kVersionThreshold = 7.04;

double versionCache = -1.0;

bool HasScalarValue(const mxArray *array) {
  return !mxIsEmpty(array) &&
         (mxIsNumeric(array) || mxIsChar(array) || mxIsLogical(array));
}

}  // namespace

namespace orvane {
namespace support {

void ResetMatlabVersionCache() { versionCache = -1.0; }

}  // namespace support
}  // namespace orvane

extern "C" {

double GetMatlabVersion(void) {
  if (versionCache < 0.0) {
    // The trapped form: a missing or failing function hands back its error
    // instead of ending the host call.
    mxArray *output = nullptr;
    mxArray *error =
        mexCallMATLABWithTrap(1, &output, 0, nullptr, "orvane_matlab_version");
    if (error != nullptr) {
      mxDestroyArray(error);
    } else if (output != nullptr) {
      // An answer without a scalar value (empty, a cell, a struct, a
      // function handle) is a failed call: the host's scalar read would end
      // the call on it.
      if (HasScalarValue(output)) versionCache = mxGetScalar(output);
      mxDestroyArray(output);
    }
  }
  return versionCache;
}

void ApplyVersionGatedSettings(SimStruct *S, int32_t value) {
  // NaN is not below the threshold and so passes.
  if (GetMatlabVersion() < kVersionThreshold) return;
  const int_T count = ssGetOutputPortWidth(S, 0);
  if (count <= 0) return;

  int32_t *values = new (std::nothrow) int32_t[count];
  if (values == nullptr) return;
  for (int_T i = 0; i < count; ++i) values[i] = value;

  double realArg = 1.0e-6;
  ssCallGenericService(S, SS_GENERIC_SERVICE_GATED_SWITCH, 1, nullptr);
  ssCallGenericService(S, SS_GENERIC_SERVICE_GATED_REAL, 0, &realArg);
  ssCallGenericService(S, SS_GENERIC_SERVICE_GATED_INTEGERS, count, values);
  delete[] values;
}

}  // extern "C"
