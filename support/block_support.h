/*
 * The block support library: the model-wide registry of named definitions
 * and the support operations for block methods. Every operation has C
 * linkage and takes the calling block's record first where it needs one.
 */
#ifndef ORVANE_SUPPORT_BLOCK_SUPPORT_H
#define ORVANE_SUPPORT_BLOCK_SUPPORT_H

#include "host/block_record.h"
#include "registry/data_ref.h"
#include "registry/data_reference_registry.h"
#include "registry/identifier.h"
#include "registry/io_definition.h"
#include "registry/vardec.h"
#include "support/custom_types.h"
#include "support/data_types.h"
#include "support/param_readers.h"
#include "support/port_from_param.h"
#include "support/version_gate.h"

#endif
