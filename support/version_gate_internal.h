// Module-internal access to the version cache, for the test suites: the
// cache otherwise lives, unreset, as long as the module is loaded.
#ifndef ORVANE_SUPPORT_VERSION_GATE_INTERNAL_H
#define ORVANE_SUPPORT_VERSION_GATE_INTERNAL_H

namespace orvane {
namespace support {

// Puts the cache back to "not yet known" (-1.0).
void ResetMatlabVersionCache();

}  // namespace support
}  // namespace orvane

#endif
