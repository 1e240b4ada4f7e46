/* The seam reaching into a stand-in: the rule must refuse it. */
#include "host/block_record.h"
#include "standin/simhost/sim_host.h"
