// Plain typed stores and loads, one element per call and compiled apart
// from their callers, so that a call of one costs what a call of the
// library's typed-value operations costs apart from their own work.
#ifndef ORVANE_BENCH_PLAIN_TYPED_H
#define ORVANE_BENCH_PLAIN_TYPED_H

namespace bench {

template <typename T>
void PlainStoreOne(double value, void *dest);
template <typename T>
double PlainLoadOne(const void *src);

}  // namespace bench

#endif
