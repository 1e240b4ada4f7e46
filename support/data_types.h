/* Data type identifiers and typed values: the class of a MATLAB array as a
 * built-in data type identifier and back, and one double converted into or
 * out of the byte image of an element of a built-in type. */
#ifndef ORVANE_SUPPORT_DATA_TYPES_H
#define ORVANE_SUPPORT_DATA_TYPES_H

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 0 to 8 for the nine supported classes; otherwise prints the class name and
 * answers INVALID_DTYPE_ID. */
DTypeId GetArrayDataType(const mxArray *array);

/* The class of a built-in type; mxUNKNOWN_CLASS outside 0 to 8. */
mxClassID DataTypeToClassId(DTypeId id);

/* Writes the type's width in bytes at dest, any alignment, native order:
 * truncated toward zero and wrapped, never saturated. */
void StoreTypedValue(double value, void *dest, DTypeId id);

/* Reads the type's width in bytes at src, any alignment, as a double. */
double LoadTypedValue(const void *src, DTypeId id);

#ifdef __cplusplus
}
#endif

#endif
