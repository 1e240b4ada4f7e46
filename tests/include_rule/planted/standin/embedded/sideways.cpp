// The embedded services reaching across to the product side.
#include "host/mx_services.h"
#include "registry/vardec.h"
