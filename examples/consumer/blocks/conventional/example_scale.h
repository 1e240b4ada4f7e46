/* Scaling shared by the example blocks, free of the host's headers. */
#ifndef ORVANE_EXAMPLE_SCALE_H
#define ORVANE_EXAMPLE_SCALE_H

void ExampleScale(const double *factors, int count, double value, double *out);

#endif
