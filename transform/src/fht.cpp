// fht.cpp - the exported fast Hartley transform: chooses the transform path
// for the count, and keeps counts it cannot take away from the array.
#include "velkor.h"
#include "drivers.h"

int fht(float *data, int n)
{
    if (n < 0)
        return -1;
    if ((n & (n - 1)) == 0)
        return fht_pow2(data, n);
    return fht_any(data, n);
}
