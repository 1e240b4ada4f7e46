// A change of a block's dialog parameters during a run, in the platform's
// order: the new values in place, mdlCheckParameters, mdlProcessParameters,
// then the run-time parameters that are dialog parameters' values.
#include <cstring>
#include <new>

#include "standin/simhost/sim_host.h"

namespace simhost {

namespace {

// Whether two arrays hold the same value: class, shape, complexity and
// every element (cells and structs element by element).
bool SameValue(const mxArray *a, const mxArray *b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (mxGetClassID(a) != mxGetClassID(b) || mxIsComplex(a) != mxIsComplex(b) ||
      mxGetNumberOfDimensions(a) != mxGetNumberOfDimensions(b))
    return false;
  const mwSize ndims = mxGetNumberOfDimensions(a);
  for (mwSize i = 0; i < ndims; ++i)
    if (mxGetDimensions(a)[i] != mxGetDimensions(b)[i]) return false;
  const std::size_t count = mxGetNumberOfElements(a);
  if (mxIsCell(a)) {
    for (std::size_t i = 0; i < count; ++i)
      if (!SameValue(mxGetCell(a, static_cast<mwIndex>(i)),
                     mxGetCell(b, static_cast<mwIndex>(i))))
        return false;
    return true;
  }
  if (mxIsStruct(a)) {
    const int fields = mxGetNumberOfFields(a);
    if (fields != mxGetNumberOfFields(b)) return false;
    for (int f = 0; f < fields; ++f) {
      const char *name = mxGetFieldNameByNumber(a, f);
      if (std::strcmp(name, mxGetFieldNameByNumber(b, f)) != 0) return false;
      for (std::size_t i = 0; i < count; ++i)
        if (!SameValue(mxGetField(a, static_cast<mwIndex>(i), name),
                       mxGetField(b, static_cast<mwIndex>(i), name)))
          return false;
    }
    return true;
  }
  const std::size_t bytes = count * mxGetElementSize(a);
  const auto same = [bytes](const void *x, const void *y) {
    return bytes == 0 ||
           (x != nullptr && y != nullptr && std::memcmp(x, y, bytes) == 0);
  };
  return same(mxGetData(a), mxGetData(b)) &&
         (!mxIsComplex(a) || same(mxGetImagData(a), mxGetImagData(b)));
}

bool IsTunable(const SimStruct *S, std::size_t index) {
  return S->sfcnParams.attributes == nullptr ||
         (S->sfcnParams.attributes[index] & SS_PARAM_ATTR_TUNABLE_MASK) !=
             SS_PARAM_ATTR_NOT_TUNABLE;
}

}  // namespace

bool Model::changeParameters(Block &block,
                             const std::vector<const mxArray *> &params) {
  SimStruct *S = block.record();
  const auto refuse = [&](const std::string &text) {
    Failure failure;
    failure.origin = FailureOrigin::Description;
    failure.block = block.index();
    failure.message = text;
    return fail(std::move(failure));
  };
  if (params.size() != block.params_.size())
    return refuse(std::to_string(params.size()) +
                  " dialog parameters given for a block of " +
                  std::to_string(block.params_.size()));
  for (std::size_t i = 0; i < params.size(); ++i)
    if (!IsTunable(S, i) && !SameValue(params[i], block.params_[i]))
      return refuse("dialog parameter " + std::to_string(i) +
                    " is not tunable: it cannot change during the run");

  // The new values as the block's own persistent copies; the old ones stay
  // until the block has accepted the new.
  std::vector<mxArray *> copies;
  try {
    copies.reserve(params.size());
    for (const mxArray *param : params) {
      mxArray *copy = mxDuplicateArray(param);
      if (copy == nullptr) throw std::bad_alloc();
      mexMakeArrayPersistent(copy);
      copies.push_back(copy);
    }
  } catch (...) {
    for (mxArray *copy : copies) mxDestroyArray(copy);
    return refuse("the host cannot have the memory of the new parameters");
  }
  std::vector<mxArray *> old = block.params_;
  const auto use = [&block](const std::vector<mxArray *> &values) {
    block.params_ = values;
    block.paramSlots_.assign(values.begin(), values.end());
    block.record()->sfcnParams.params = block.paramSlots_.data();
  };
  use(copies);
  if (S->methods.mdlCheckParameters != nullptr &&
      !methodCall(block, SS_CALL_CHECK_PARAMETERS)) {
    use(old);
    for (mxArray *copy : copies) mxDestroyArray(copy);
    return false;
  }
  for (mxArray *param : old) mxDestroyArray(param);
  if (S->optionalMethods.mdlProcessParameters != nullptr &&
      !methodCall(block, SS_CALL_PROCESS_PARAMETERS))
    return false;
  for (int_T i = 0; i < S->numRunTimeParams; ++i) {
    const RunTimeParamValue &value = block.extras().runTimeValues[i];
    if (block.extras().runTimeParams[i].transformed !=
            RTPARAM_NOT_TRANSFORMED ||
        value.dialogIndices.size() != 1)
      continue;
    if (!takeDialogValue(block, i)) {
      Failure failure;
      failure.block = block.index();
      failure.message = "run-time parameter " + std::to_string(i) +
                        " cannot take the new value of dialog parameter " +
                        std::to_string(value.dialogIndices[0]);
      return fail(std::move(failure));
    }
  }
  return true;
}

bool ParameterTunable(const Block &block, int index) {
  if (index < 0 || index >= static_cast<int>(block.params_.size()))
    return false;
  return (block.paramAttributes_[static_cast<std::size_t>(index)] &
          SS_PARAM_ATTR_TUNABLE_MASK) != SS_PARAM_ATTR_NOT_TUNABLE;
}

// One parameter tuned at a time of the run: the block sees ssGetT equal to
// it in the calls of the change.
bool ChangeParameter(Block &block, int index, const mxArray *value,
                     double time) {
  Model &model = block.model();
  const auto refuse = [&](const std::string &text) {
    Failure failure;
    failure.block = block.index();
    failure.message = text;
    // What was asked of the block, not the block, is at fault.
    failure.origin = FailureOrigin::Description;
    return model.fail(std::move(failure));
  };
  if (index < 0 || index >= static_cast<int>(block.params_.size()))
    return refuse("the block has no dialog parameter " + std::to_string(index));
  if (!ParameterTunable(block, index))
    return refuse("dialog parameter " + std::to_string(index) +
                  " is declared not tunable: it cannot change while the "
                  "model runs");
  std::vector<const mxArray *> params(block.params_.begin(),
                                      block.params_.end());
  params[static_cast<std::size_t>(index)] = value;
  SimStruct *S = block.record();
  if (S->sim != nullptr) {
    S->sim->time = time;
    S->sim->minorStep = 0;
  }
  return model.changeParameters(block, params);
}

}  // namespace simhost
