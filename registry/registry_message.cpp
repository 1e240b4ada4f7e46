#include "registry/registry_message.h"

#include <stdarg.h>
#include <stdio.h>

void SetRegistryMessage(SimStruct *S, const char *format, ...) {
  // Not made persistent: the host reclaims the block when the call ends,
  // after it has shown the text.
  char *block = static_cast<char *>(mxMalloc(kRegistryMessageSize));
  if (block == nullptr) {
    ssSetErrorStatus(S, format);
    return;
  }
  va_list args;
  va_start(args, format);
  // vsnprintf truncates and always terminates within the block.
  const int written = vsnprintf(block, kRegistryMessageSize, format, args);
  va_end(args);
  ssSetErrorStatus(S, written < 0 ? format : block);
}
