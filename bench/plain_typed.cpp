#include "bench/plain_typed.h"

#include <cstdint>
#include <cstring>

namespace bench {

template <typename T>
void PlainStoreOne(double value, void *dest) {
  const T typed = static_cast<T>(value);
  std::memcpy(dest, &typed, sizeof typed);
}

template <typename T>
double PlainLoadOne(const void *src) {
  T typed;
  std::memcpy(&typed, src, sizeof typed);
  return static_cast<double>(typed);
}

#define ORVANE_PLAIN_TYPED(T)                     \
  template void PlainStoreOne<T>(double, void *); \
  template double PlainLoadOne<T>(const void *);

ORVANE_PLAIN_TYPED(double)
ORVANE_PLAIN_TYPED(float)
ORVANE_PLAIN_TYPED(int8_t)
ORVANE_PLAIN_TYPED(uint8_t)
ORVANE_PLAIN_TYPED(int16_t)
ORVANE_PLAIN_TYPED(uint16_t)
ORVANE_PLAIN_TYPED(int32_t)
ORVANE_PLAIN_TYPED(uint32_t)

}  // namespace bench
