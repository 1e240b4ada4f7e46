/* Readers for dialog parameters: text from a two-row character array, and
 * the scalar, vector or matrix kind of an array. */
#ifndef ORVANE_SUPPORT_PARAM_READERS_H
#define ORVANE_SUPPORT_PARAM_READERS_H

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  MATRIX_TYPE_UNDEFINED = 0,
  MATRIX_TYPE_SCALAR = 1,
  MATRIX_TYPE_VECTOR = 2,
  MATRIX_TYPE_MATRIX = 3
};

/* Names of the matrix kinds, indexed by kind. */
extern const char *const MatrixTypeNames[4];

/* Row 0 of a 2-row, 2-D character parameter as a NUL-terminated string from
 * mxMalloc (the caller's, not persistent); any other parameter reads as "".
 * Null only when even "" cannot be allocated; the error status is then set.
 * index must name a supplied parameter. */
char *GetStringParam(SimStruct *S, int_T index);

/* 1 scalar, 2 vector, 3 matrix; array must not be null. */
int_T GetMatrixType(const mxArray *array);

#ifdef __cplusplus
}
#endif

#endif
