/* prefixed_names_test.c - a C program with names of its own that the plain
 * routines' would clash with (argument, har, spectr, fht_plan), built with
 * VELKOR_NO_PLAIN_NAMES: it compiles only if the header then declares the
 * prefixed names alone.  Each prefixed routine must give the worked results
 * of its own plain routine for N = 4 (each result tells the routines
 * apart), and the version macros must be the build's version (WANT_MAJOR,
 * WANT_MINOR, WANT_PATCH). */
#define VELKOR_NO_PLAIN_NAMES
#include "velkor.h"

#include <stdio.h>
#include <string.h>

static const char *argument = "argument";
static int har = 1;
static double spectr[2];
typedef int fht_plan;

#if VELKOR_VERSION_MAJOR != WANT_MAJOR || VELKOR_VERSION_MINOR != WANT_MINOR ||                    \
    VELKOR_VERSION_PATCH != WANT_PATCH
#error "velkor.h's version macros are not the build's version"
#endif

static int bad;

static void check(const char *what, int status, const float *got, const float *want)
{
    if (status != 0 || memcmp(got, want, 4 * sizeof(float)) != 0) {
        printf("%s: status %d, got %.9g %.9g %.9g %.9g\n", what, status, got[0], got[1], got[2],
               got[3]);
        bad = 1;
    }
}

int main(void)
{
    const float x[4] = {1, 2, 3, 4};
    const float h[4] = {10, -4, -2, 0};
    const float r_want[4] = {10, -2, -2, -2}, i_want[4] = {0, 2, 0, -2};
    float y[4], r[4], i[4];
    velkor_fht_plan *plan;

    memcpy(y, x, sizeof y);
    check("velkor_fht", velkor_fht(y, 4), y, h);
    memcpy(y, x, sizeof y);
    {
        const float want[4] = {10, -4, -1.9999996f, -1.4309857e-7f};
        check("velkor_dht", velkor_dht(y, 4), y, want);
    }
    memcpy(y, h, sizeof y);
    velkor_norm_data(y, 4);
    {
        const float want[4] = {2.5f, -1, -0.5f, 0};
        check("velkor_norm_data", 0, y, want);
    }
    velkor_spectr(h, y, 4);
    {
        const float want[4] = {10, 2.82842712f, 2, 2.82842712f};
        check("velkor_spectr", 0, y, want);
    }
    {
        const float want[4] = {2.5f, 0.70710677f, 0.5f, 0.70710677f};
        check("velkor_spectr_har", velkor_spectr_har(x, y, 4), y, want);
    }
    {
        const float want[4] = {0, -0.78539819f, -0.0f, 0.78539819f};
        velkor_argument(h, y, 4);
        check("velkor_argument", 0, y, want);
        check("velkor_argument_har", velkor_argument_har(x, y, 4), y, want);
    }
    velkor_furie(h, r, i, 4);
    check("velkor_furie, real parts", 0, r, r_want);
    check("velkor_furie, imaginary parts", 0, i, i_want);
    memset(r, 0, sizeof r);
    memset(i, 0, sizeof i);
    check("velkor_furie_har, real parts", velkor_furie_har(x, r, i, 4), r, r_want);
    check("velkor_furie_har, imaginary parts", 0, i, i_want);
    velkor_har(y, r_want, i_want, 4);
    check("velkor_har", 0, y, h);
    {
        const float want[4] = {4, 8, 12, 16};
        check("velkor_furie_inv", velkor_furie_inv(y, r_want, i_want, 4), y, want);
    }
    plan = velkor_fht_plan_new(4);
    memcpy(y, x, sizeof y);
    check("velkor_fht_plan_run", plan ? velkor_fht_plan_run(y, plan) : -1, y, h);
    velkor_fht_plan_free(plan);
    if (velkor_fht_plan_new(-1) != NULL) {
        puts("velkor_fht_plan_new(-1) made a plan");
        bad = 1;
    }

    (void)argument;
    (void)har;
    (void)spectr;
    puts(bad ? "prefixed names: FAILED" : "prefixed names: ok");
    return bad;
}
