/* A C block's view of the support layer, from Orvane::support alone. */
#include <stdio.h>

#include "host/sfunction_entry.h"
#include "support/block_support.h"

typedef void (*Operation)(void);

int main(void) {
  /* Linked, not run: the operations need a block record. */
  static Operation volatile operations[] = {(Operation)CreateIODef,
                                            (Operation)CheckIODefReference,
                                            (Operation)DeleteIODef,
                                            (Operation)CreateVarDec,
                                            (Operation)CreateDataRef,
                                            (Operation)GetStringParam,
                                            (Operation)StoreTypedValue,
                                            (Operation)ZeroFillOutputPort,
                                            (Operation)SetOutputPortFromParam,
                                            (Operation)GetMatlabVersion,
                                            (Operation)RunSFunctionEntry};
  size_t linked = 0;
  size_t i;
  for (i = 0; i < sizeof operations / sizeof operations[0]; ++i)
    linked += operations[i] != NULL;
  printf("support %s\n",
         linked == sizeof operations / sizeof operations[0] ? "ok" : "no");
  return 0;
}
