// Error messages of the definition registry: formatted into a 2048-byte
// block of the current call's host memory and handed to the error status.
#ifndef ORVANE_REGISTRY_REGISTRY_MESSAGE_H
#define ORVANE_REGISTRY_REGISTRY_MESSAGE_H

#include "host/block_record.h"

constexpr int kRegistryMessageSize = 2048;

// Formats the message (truncated to the block, never overflowing) and sets
// it as the error status of S. When no block can be had the error status is
// still set, to the unformatted template, so a refusal never looks like
// success.
void SetRegistryMessage(SimStruct *S, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

#endif
