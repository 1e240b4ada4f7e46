/* Port shape and data type taken from a MATLAB array, for input ports and
 * their output twins: dimensions only, data type only, and both. The port
 * index must name a port the block has declared. A width (or rows times
 * columns) beyond 2147483647, which a port's signed 32-bit count cannot
 * hold, sets an error status naming the port, and the port keeps what it
 * had. */
#ifndef ORVANE_SUPPORT_PORT_FROM_PARAM_H
#define ORVANE_SUPPORT_PORT_FROM_PARAM_H

#include "host/block_record.h"

#ifdef __cplusplus
extern "C" {
#endif

void SetInputPortDimsFromParam(SimStruct *S, int_T port, const mxArray *array);
void SetInputPortTypeFromParam(SimStruct *S, int_T port, const mxArray *array);
void SetInputPortFromParam(SimStruct *S, int_T port, const mxArray *array);

void SetOutputPortDimsFromParam(SimStruct *S, int_T port, const mxArray *array);
void SetOutputPortTypeFromParam(SimStruct *S, int_T port, const mxArray *array);
void SetOutputPortFromParam(SimStruct *S, int_T port, const mxArray *array);

#ifdef __cplusplus
}
#endif

#endif
