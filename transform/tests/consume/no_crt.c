/* A program for checking Velkor.lib with the MSVC toolchain's stand-ins
 * (clang-cl and lld-link): built against velkor.h and linked against the
 * import library alone, with no C runtime, since none of MSVC's own
 * libraries is to be had here.  Its entry point is its own and what it
 * returns is the process's exit status: 0 when fht and spectr_har give the
 * worked N = 4 example to the bit, otherwise a bit for each that did not. */
#include <velkor.h>

#ifdef __cplusplus
extern "C" {
#endif

/* MSVC's compilers ask for this symbol in every program that uses
 * floating point; the C runtime defines it. */
int _fltused = 0;
int velkor_entry(void);

#ifdef __cplusplus
}
#endif

static int differs(const float *got, const float *want, int n)
{
    for (int k = 0; k < n; k++)
        if (got[k] != want[k])
            return 1;
    return 0;
}

int velkor_entry(void)
{
    static const float h_want[4] = {10, -4, -2, 0};
    static const float a_want[4] = {2.5f, 0.70710677f, 0.5f, 0.70710677f};
    float h[4] = {1, 2, 3, 4};
    float x[4] = {1, 2, 3, 4};
    float a[4];
    int bad = 0;
    if (fht(h, 4) != 0 || differs(h, h_want, 4))
        bad |= 1;
    if (spectr_har(x, a, 4) != 0 || differs(a, a_want, 4))
        bad |= 2;
    return bad;
}
