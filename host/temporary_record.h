// The block record an entry makes for a sizes call from the command line,
// where the host passes none. Internal to the entry template.
#ifndef ORVANE_HOST_TEMPORARY_RECORD_H
#define ORVANE_HOST_TEMPORARY_RECORD_H

#include "host/sfunction_entry.h"

namespace orvane {
namespace entry {

// A record for the block's sizes call: its parameters are the call's
// arguments from the fifth on. The host reclaims all of it when the call
// ends. Null when the host has no memory for it.
SimStruct *MakeTemporaryRecord(const SFunctionMethods &methods, int nrhs,
                               const mxArray *prhs[]);

// Clears and reads the mark that a temporary record could not get its port
// records: the block then declares no ports without knowing why, so the
// sizes call must not answer as if it had succeeded.
void ClearPortRecordsRefused();
bool PortRecordsRefused();

}  // namespace entry
}  // namespace orvane

#endif
