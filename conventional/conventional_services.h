/*
 * The block record services a source in the conventional layout calls
 * beyond those of host/block_record.h: port shapes and signals, times and
 * sample hits, states, work vectors, messages and the declarations only the
 * real platform acts on. An index outside what the block declared answers
 * null or 0; a call the stand-in host cannot serve sets an error status
 * that names the service.
 */
#ifndef ORVANE_CONVENTIONAL_CONVENTIONAL_SERVICES_H
#define ORVANE_CONVENTIONAL_CONVENTIONAL_SERVICES_H

#include "conventional/conventional_types.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Ports. */
int_T ssGetInputPortDirectFeedThrough(SimStruct *S, int_T port);
int_T ssGetInputPortRequiredContiguous(SimStruct *S, int_T port);
int_T ssGetInputPortNumDimensions(SimStruct *S, int_T port);
int_T *ssGetInputPortDimensions(SimStruct *S, int_T port);
int_T ssGetOutputPortNumDimensions(SimStruct *S, int_T port);
int_T *ssGetOutputPortDimensions(SimStruct *S, int_T port);
int_T ssSetInputPortVectorDimension(SimStruct *S, int_T port, int_T width);
int_T ssSetOutputPortVectorDimension(SimStruct *S, int_T port, int_T width);
void ssSetInputPortComplexSignal(SimStruct *S, int_T port, int_T csignal);
void ssSetOutputPortComplexSignal(SimStruct *S, int_T port, int_T csignal);

/* Whether a line feeds the input or leaves the output; 0 before the
 * simulation's start. */
int_T ssGetInputPortConnected(SimStruct *S, int_T port);
int_T ssGetOutputPortConnected(SimStruct *S, int_T port);

/* Signals. */
const void *ssGetInputPortSignal(SimStruct *S, int_T port);
const real_T *ssGetInputPortRealSignal(SimStruct *S, int_T port);
InputPtrsType ssGetInputPortSignalPtrs(SimStruct *S, int_T port);
InputRealPtrsType ssGetInputPortRealSignalPtrs(SimStruct *S, int_T port);
real_T *ssGetOutputPortRealSignal(SimStruct *S, int_T port);

/* Times. */
int_T ssGetNumSampleTimes(SimStruct *S);
real_T ssGetSampleTime(SimStruct *S, int_T slot);
real_T ssGetOffsetTime(SimStruct *S, int_T slot);
time_T ssGetT(SimStruct *S);
time_T ssGetTaskTime(SimStruct *S, int_T slot);
int_T ssIsSampleHit(SimStruct *S, int_T slot, int_T tid);
int_T ssIsContinuousTask(SimStruct *S, int_T tid);
int_T ssIsMajorTimeStep(SimStruct *S);
int_T ssIsMinorTimeStep(SimStruct *S);

/* States. */
int_T ssGetNumContStates(SimStruct *S);
int_T ssGetNumDiscStates(SimStruct *S);
real_T *ssGetContStates(SimStruct *S);
real_T *ssGetdX(SimStruct *S);
real_T *ssGetRealDiscStates(SimStruct *S);
real_T *ssGetDiscStates(SimStruct *S);

/* Work vectors. */
int_T ssGetNumRWork(SimStruct *S);
int_T ssGetNumIWork(SimStruct *S);
int_T ssGetNumPWork(SimStruct *S);
int_T ssGetNumModes(SimStruct *S);
real_T *ssGetRWork(SimStruct *S);
int_T *ssGetIWork(SimStruct *S);
void **ssGetPWork(SimStruct *S);
int_T *ssGetModeVector(SimStruct *S);
real_T ssGetRWorkValue(SimStruct *S, int_T index);
void ssSetRWorkValue(SimStruct *S, int_T index, real_T value);
int_T ssGetIWorkValue(SimStruct *S, int_T index);
void ssSetIWorkValue(SimStruct *S, int_T index, int_T value);
void *ssGetPWorkValue(SimStruct *S, int_T index);
void ssSetPWorkValue(SimStruct *S, int_T index, void *value);
int_T ssGetModeVectorValue(SimStruct *S, int_T index);
void ssSetModeVectorValue(SimStruct *S, int_T index, int_T value);

/* Messages and identity. */
void ssWarning(SimStruct *S, const char *message);
int_T ssGetSimMode(SimStruct *S);
uint_T ssGetOptions(SimStruct *S);

/* Declarations only the real platform acts on: recorded for the report. */
void ssSetModelReferenceSampleTimeDefaultInheritance(SimStruct *S);
void ssSetModelReferenceSampleTimeInheritanceRule(SimStruct *S, int_T rule);
void ssSetSimStateCompliance(SimStruct *S, int_T compliance);
int_T ssSetNumRunTimeParams(SimStruct *S, int_T count);
void ssRegAllTunableParamsAsRunTimeParams(SimStruct *S, const char *names[]);
void ssRecordModelInfo(SimStruct *S);

/* Code generation: not available; each sets an error status saying so and
 * answers 0. */
int_T ssWriteRTWParamSettings(SimStruct *S, int_T count, ...);
int_T ssWriteRTWParameters(SimStruct *S, int_T count, ...);
int_T ssWriteRTWWorkVect(SimStruct *S, const char *name, int_T count, ...);
int_T ssWriteRTWStr(SimStruct *S, const char *text);
int_T ssWriteRTWStrParam(SimStruct *S, const char *name, const char *value);
int_T ssWriteRTWScalarParam(SimStruct *S, const char *name, const void *value,
                            DTypeId id);

#ifdef __cplusplus
}
#endif

#endif
