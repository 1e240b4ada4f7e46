/* VarDec names: model-wide names claimed by one block. */
#ifndef ORVANE_REGISTRY_VARDEC_H
#define ORVANE_REGISTRY_VARDEC_H

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VARDEC_MAX_LENGTH 28

/* 0 the name is now claimed by S; 1 it was not claimed. */
int CreateVarDec(SimStruct *S, const char *name);
/* 1 a claim was released; 0 nothing was released. */
int DeleteVarDec(SimStruct *S, const char *name);

#ifdef __cplusplus
}
#endif

#endif
