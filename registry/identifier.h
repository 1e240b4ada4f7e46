/* The identifier rule for definition names. */
#ifndef ORVANE_REGISTRY_IDENTIFIER_H
#define ORVANE_REGISTRY_IDENTIFIER_H

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* 1 when name is not an identifier (letter or underscore, then letters,
 * digits and underscores), 0 when it is. With showMessage non-zero an
 * invalid name also sets the error status. */
int IsInvalidIdentifier(SimStruct *S, const char *name, int showMessage);

#ifdef __cplusplus
}
#endif

#endif
