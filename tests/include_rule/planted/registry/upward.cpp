// A definition kind reaching up into the support layer and the runner.
#include "registry/data_ref.h"
#include "runner/model_runner.h"
#include "support/data_types.h"
#include "unrooted.h"
