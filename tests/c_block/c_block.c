/* A toolchain block method in C: claims a name, defines an I/O definition
 * on a resource, stores a typed value, and gives everything back. Answers
 * 0 when every step answered as expected, else the number of the step. */
#include "support/block_support.h"

int CBlockRoundTrip(SimStruct *S) {
  unsigned char buffer[3] = {0, 0, 0};
  IODefinition *definition;

  if (IsInvalidIdentifier(S, "c_block_name", 1) != 0) return 1;
  if (CreateVarDec(S, "c_block_name") != 0) return 2;
  definition = CreateIODef(S, "c_io", "CAN1", "Rx", 1, 0);
  if (definition == NULL || definition->Owner != S) return 3;
  if (CheckIODefReference(S, "c_io", "Rx", 0) != 1) return 4;
  StoreTypedValue(-1.0, buffer + 1, SS_UINT16);
  if (buffer[0] != 0 || buffer[1] != 0xFF || buffer[2] != 0xFF) return 5;
  if (LoadTypedValue(buffer + 1, SS_INT16) != -1.0) return 6;
  if (DeleteIODef(S, "c_io") != 1) return 7;
  if (DeleteVarDec(S, "c_block_name") != 1) return 8;
  if (GetFirstDataReference(S) != NULL) return 9;
  return 0;
}
