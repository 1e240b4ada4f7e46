/* The host version, asked of MATLAB once per loaded module, and the generic
 * service calls that only hosts from version 7.04 on are given. */
#ifndef ORVANE_SUPPORT_VERSION_GATE_H
#define ORVANE_SUPPORT_VERSION_GATE_H

#include <stdint.h>

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The cached version; -1.0 while no query of "orvane_matlab_version" has
 * answered a value of 0.0 or more. A failed query is silent and retried on
 * the next call. */
double GetMatlabVersion(void);

/* From version 7.04 on, with output port 0 of positive width: the generic
 * service calls 88, 53 and 54, the last with value once per element. */
void ApplyVersionGatedSettings(SimStruct *S, int32_t value);

#ifdef __cplusplus
}
#endif

#endif
