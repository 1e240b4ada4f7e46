// The host's entries for a block's DWork records and run-time parameters:
// the block declares into records the host keeps, and a run-time parameter
// registered from a dialog parameter gets that parameter's value converted
// to its data type as MATLAB converts it (integers round half away from
// zero and saturate, NaN becoming 0; logical refuses NaN).
#include <cmath>
#include <cstring>
#include <limits>

#include "standin/simhost/refusing.h"
#include "standin/simhost/sim_host.h"

namespace simhost {

namespace {

Block &BlockOf(SimStruct *S) { return *static_cast<Block *>(S->hostContext); }

// The data type of a dialog parameter's class; INVALID_DTYPE_ID for one of
// no built-in type.
DTypeId TypeOfClass(mxClassID id) {
  switch (id) {
    case mxDOUBLE_CLASS:
      return SS_DOUBLE;
    case mxSINGLE_CLASS:
      return SS_SINGLE;
    case mxINT8_CLASS:
      return SS_INT8;
    case mxUINT8_CLASS:
      return SS_UINT8;
    case mxINT16_CLASS:
      return SS_INT16;
    case mxUINT16_CLASS:
      return SS_UINT16;
    case mxINT32_CLASS:
      return SS_INT32;
    case mxUINT32_CLASS:
      return SS_UINT32;
    case mxLOGICAL_CLASS:
      return SS_BOOLEAN;
    default:
      return INVALID_DTYPE_ID;
  }
}

// Element i of an array's real or imaginary part, as a double: exact for
// every class read here.
bool ElementOf(const void *base, mxClassID id, std::size_t i, double *value) {
  switch (id) {
    case mxDOUBLE_CLASS:
      *value = static_cast<const double *>(base)[i];
      return true;
    case mxSINGLE_CLASS:
      *value = static_cast<const float *>(base)[i];
      return true;
    case mxINT8_CLASS:
      *value = static_cast<const int8_t *>(base)[i];
      return true;
    case mxUINT8_CLASS:
    case mxLOGICAL_CLASS:
      *value = static_cast<const uint8_t *>(base)[i];
      return true;
    case mxINT16_CLASS:
      *value = static_cast<const int16_t *>(base)[i];
      return true;
    case mxUINT16_CLASS:
    case mxCHAR_CLASS:
      *value = static_cast<const uint16_t *>(base)[i];
      return true;
    case mxINT32_CLASS:
      *value = static_cast<const int32_t *>(base)[i];
      return true;
    case mxUINT32_CLASS:
      *value = static_cast<const uint32_t *>(base)[i];
      return true;
    default:
      return false;
  }
}

template <typename T>
void StoreInteger(double v, unsigned char *out) {
  T result = 0;
  if (std::isnan(v))
    result = 0;
  else if (v >= static_cast<double>(std::numeric_limits<T>::max()))
    result = std::numeric_limits<T>::max();
  else if (v <= static_cast<double>(std::numeric_limits<T>::min()))
    result = std::numeric_limits<T>::min();
  else
    result = static_cast<T>(std::round(v));  // halves away from zero
  std::memcpy(out, &result, sizeof result);
}

// One element converted to a built-in type; false for NaN as logical.
bool Store(double v, DTypeId id, unsigned char *out) {
  switch (id) {
    case SS_DOUBLE:
      std::memcpy(out, &v, sizeof v);
      return true;
    case SS_SINGLE: {
      const float f = static_cast<float>(v);
      std::memcpy(out, &f, sizeof f);
      return true;
    }
    case SS_INT8:
      StoreInteger<int8_t>(v, out);
      return true;
    case SS_UINT8:
      StoreInteger<uint8_t>(v, out);
      return true;
    case SS_INT16:
      StoreInteger<int16_t>(v, out);
      return true;
    case SS_UINT16:
      StoreInteger<uint16_t>(v, out);
      return true;
    case SS_INT32:
      StoreInteger<int32_t>(v, out);
      return true;
    case SS_UINT32:
      StoreInteger<uint32_t>(v, out);
      return true;
    case SS_BOOLEAN:
      if (std::isnan(v)) return false;
      *out = v != 0.0 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// A record's elements: the product of its sizes (none: one).
std::size_t Elements(const ssParamRec &r) {
  std::size_t count = 1;
  for (int_T i = 0; i < r.nDimensions && r.dimensions != nullptr; ++i)
    count *= static_cast<std::size_t>(std::max(0, r.dimensions[i]));
  return count;
}

// Points the record at the host's copies of its sizes and indices.
void Link(ssParamRec &record, RunTimeParamValue &value) {
  record.nDimensions = static_cast<int_T>(value.dims.size());
  record.dimensions = value.dims.empty() ? nullptr : value.dims.data();
  record.nDlgParamIndices = static_cast<int_T>(value.dialogIndices.size());
  record.dlgParamIndices =
      value.dialogIndices.empty() ? nullptr : value.dialogIndices.data();
  record.data = value.data.empty() ? nullptr : value.data.data();
}

}  // namespace

// With the parameter's sizes and complexity.
bool Model::takeDialogValue(Block &block, int_T index) {
  SimStruct *S = block.record();
  ssParamRec &record = S->runTimeParamRecords[index];
  RunTimeParamValue &value = block.extras().runTimeValues[index];
  if (value.dialogIndices.size() != 1) return false;
  const mxArray *param = ssGetSFcnParam(S, value.dialogIndices[0]);
  if (param == nullptr) return false;
  const mxClassID classId = mxGetClassID(param);
  const DTypeId type = value.requested == DYNAMICALLY_TYPED
                           ? TypeOfClass(classId)
                           : value.requested;
  const int size = block.model().typeSize(type);
  if (type < 0 || type > SS_BOOLEAN || size <= 0) return false;
  const bool complex = mxIsComplex(param);
  const std::size_t count = mxGetNumberOfElements(param);
  std::vector<unsigned char> data(count * size * (complex ? 2 : 1));
  const void *re = mxGetData(param);
  const void *im = mxGetImagData(param);
  for (std::size_t i = 0; i < count; ++i) {
    double v = 0.0;
    if (!ElementOf(re, classId, i, &v)) return false;
    unsigned char *out = data.data() + i * size * (complex ? 2 : 1);
    if (!Store(v, type, out)) return false;
    if (complex &&
        (!ElementOf(im, classId, i, &v) || !Store(v, type, out + size)))
      return false;
  }
  const mwSize ndims = mxGetNumberOfDimensions(param);
  const mwSize *dims = mxGetDimensions(param);
  value.data = std::move(data);
  value.dims.assign(dims, dims + ndims);
  record.dataTypeId = type;
  record.complexSignal = complex ? 1 : 0;
  Link(record, value);
  return true;
}

void Model::installDataEntries(SimStruct *record) {
  ssDataHostEntries &host = record->dataHost;
  host = ssDataHostEntries{};
  host.setNumDWork = [](SimStruct *S, int_T count) -> int_T {
    return Refusing(0, [&]() -> int_T {
      Block &block = BlockOf(S);
      if (count < 0 || count > kMaxPorts) return 0;
      S->dworkRecords = nullptr;
      if (count > 0 || block.extras_ != nullptr) {
        std::vector<ssDWorkRecord> &dwork = block.extras().dwork;
        dwork.assign(static_cast<std::size_t>(count),
                     ssDWorkRecord{nullptr, 1, SS_DOUBLE, 0, 0});
        S->dworkRecords = dwork.empty() ? nullptr : dwork.data();
      }
      S->numDWork = count;
      return 1;
    });
  };
  host.setNumRunTimeParams = [](SimStruct *S, int_T count) -> int_T {
    return Refusing(0, [&]() -> int_T {
      Block &block = BlockOf(S);
      if (count < 0 || count > kMaxPorts) return 0;
      S->runTimeParamRecords = nullptr;
      if (count > 0 || block.extras_ != nullptr) {
        BlockExtras &extras = block.extras();
        extras.runTimeParams.assign(static_cast<std::size_t>(count),
                                    ssParamRec{});
        extras.runTimeValues.assign(static_cast<std::size_t>(count),
                                    RunTimeParamValue{});
        S->runTimeParamRecords = extras.runTimeParams.empty()
                                     ? nullptr
                                     : extras.runTimeParams.data();
      }
      S->numRunTimeParams = count;
      return 1;
    });
  };
  host.setRunTimeParamInfo = [](SimStruct *S, int_T index,
                                const ssParamRec *info) -> int_T {
    return Refusing(0, [&]() -> int_T {
      Block &block = BlockOf(S);
      if (index < 0 || index >= S->numRunTimeParams || info == nullptr ||
          info->nDimensions < 0 ||
          (info->nDimensions > 0 && info->dimensions == nullptr) ||
          info->nDlgParamIndices < 0 ||
          (info->nDlgParamIndices > 0 && info->dlgParamIndices == nullptr))
        return 0;
      const int size = block.model().typeSize(info->dataTypeId);
      if (size <= 0) return 0;
      RunTimeParamValue value;
      value.dims.assign(info->dimensions, info->dimensions + info->nDimensions);
      value.dialogIndices.assign(
          info->dlgParamIndices,
          info->dlgParamIndices + info->nDlgParamIndices);
      ssParamRec record = *info;
      record.nDimensions = static_cast<int_T>(value.dims.size());
      record.dimensions = value.dims.data();
      const std::size_t bytes =
          Elements(record) * size * (info->complexSignal ? 2 : 1);
      if (bytes > kMaxSignalBytes) return 0;
      value.data.assign(bytes, 0);
      if (info->data != nullptr)
        std::memcpy(value.data.data(), info->data, bytes);
      // A value that is one dialog parameter's is taken again in that type.
      value.requested = info->dataTypeId;
      BlockExtras &extras = block.extras();
      extras.runTimeValues[index] = std::move(value);
      extras.runTimeParams[index] = record;
      Link(extras.runTimeParams[index], extras.runTimeValues[index]);
      return 1;
    });
  };
  host.regDlgParamAsRunTimeParam = [](SimStruct *S, int_T dlgIndex, int_T index,
                                      const char *name, DTypeId id) -> int_T {
    return Refusing(0, [&]() -> int_T {
      Block &block = BlockOf(S);
      if (index < 0 || index >= S->numRunTimeParams || dlgIndex < 0 ||
          dlgIndex >= S->sfcnParams.count)
        return 0;
      RunTimeParamValue value;
      value.dialogIndices.assign(1, dlgIndex);
      value.requested = id;
      ssParamRec record{};
      record.name = name;
      record.transformed = RTPARAM_NOT_TRANSFORMED;
      // Converted into place, so that a refusal leaves the parameter as it
      // was.
      BlockExtras &extras = block.extras();
      std::swap(extras.runTimeValues[index], value);
      std::swap(extras.runTimeParams[index], record);
      if (takeDialogValue(block, index)) return 1;
      std::swap(extras.runTimeValues[index], value);
      std::swap(extras.runTimeParams[index], record);
      return 0;
    });
  };
  host.updateRunTimeParamData = [](SimStruct *S, int_T index,
                                   const void *data) -> int_T {
    Block &block = BlockOf(S);
    if (index < 0 || index >= S->numRunTimeParams || data == nullptr) return 0;
    std::vector<unsigned char> &value =
        block.extras().runTimeValues[index].data;
    if (!value.empty()) std::memmove(value.data(), data, value.size());
    return 1;
  };
  host.updateDlgParamAsRunTimeParam = [](SimStruct *S, int_T index) -> int_T {
    return Refusing(0, [&]() -> int_T {
      if (index < 0 || index >= S->numRunTimeParams) return 0;
      return takeDialogValue(BlockOf(S), index) ? 1 : 0;
    });
  };
}

}  // namespace simhost
