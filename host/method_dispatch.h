// Method calls of the entry template: the flag of a call selects a row of
// one table, which runs the block's method or names the refusal. Internal
// to the entry template.
#ifndef ORVANE_HOST_METHOD_DISPATCH_H
#define ORVANE_HOST_METHOD_DISPATCH_H

#include "host/sfunction_entry.h"

namespace orvane {
namespace entry {

// The methods the template registers in every record for a block that
// cannot have them: each sets its refusal as the error status.
void DefaultVarHit(SimStruct *S);
void DefaultZeroCrossings(SimStruct *S);

// Registers the further methods the block gives in the record (null: none).
// The port width and data type entries of the record hold the template's
// adapters, which hand the value the host points at to the block's method
// of the current call's module.
void RegisterFurtherMethods(const SFunctionFurtherMethods *further,
                            SimStruct *S);
// The module whose further methods this call's adapters reach.
void SetCallModule(const SFunctionFurtherMethods *further);

// The method-call flag: the first element of the fourth argument truncated
// toward zero, when it is a finite number that an int can hold.
bool ReadMethodFlag(int nrhs, const mxArray *prhs[], int *flag);

// Runs the method the flag names on the record, or sets the flag's refusal
// ("Invalid flag encountered in simulink" for a flag of no method).
void MethodCall(const SFunctionMethods &methods, SimStruct *S, int flag);

}  // namespace entry
}  // namespace orvane

#endif
