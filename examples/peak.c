/* peak.c - prints the strongest frequency of a data file: reads the sample
 * count and the samples, takes their amplitude spectrum with spectr_har, and
 * reports the index k in 1 .. N/2 with the largest amplitude, and that
 * amplitude.  A data file holds a decimal count followed by that many
 * samples, separated by white space.
 *
 * Usage: peak data-file.  Exit status 0 on success, 1 for a file that
 * cannot be read or is malformed, 2 for wrong usage. */
#include <stdio.h>
#include <stdlib.h>

#include "velkor.h"

/* Reads the count and the samples from f into a new array; on a malformed
 * file returns NULL and says why in why (room for size characters). */
static float *read_samples(FILE *f, int *count, char *why, size_t size)
{
    int n;
    if (fscanf(f, "%d", &n) != 1) {
        snprintf(why, size, "no sample count at the start");
        return NULL;
    }
    if (n < 2) {
        snprintf(why, size, "sample count %d: at least 2 samples are needed", n);
        return NULL;
    }
    float *x = malloc((size_t)n * sizeof *x);
    if (!x) {
        snprintf(why, size, "no memory for %d samples", n);
        return NULL;
    }
    for (int i = 0; i < n; i++)
        if (fscanf(f, "%g", &x[i]) != 1) {
            snprintf(why, size, "sample %d of %d is missing or not a number", i + 1, n);
            free(x);
            return NULL;
        }
    char extra;
    if (fscanf(f, " %c", &extra) == 1) {
        snprintf(why, size, "more data after the %d samples", n);
        free(x);
        return NULL;
    }
    *count = n;
    return x;
}

/* The index in 1 .. n/2 of the largest amplitude; the first one on a tie. */
static int peak_index(const float *a, int n)
{
    int best = 1;
    for (int k = 2; k <= n / 2; k++)
        if (a[k] > a[best])
            best = k;
    return best;
}

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: peak data-file\n");
        return 2;
    }
    FILE *f = fopen(argv[1], "r");
    if (!f) {
        perror(argv[1]);
        return 1;
    }
    char why[128];
    int n = 0;
    float *x = read_samples(f, &n, why, sizeof why);
    fclose(f);
    if (!x) {
        fprintf(stderr, "peak: %s: %s\n", argv[1], why);
        return 1;
    }

    float *a = malloc((size_t)n * sizeof *a);
    const int status = a ? spectr_har(x, a, n) : -1;
    if (status != 0) {
        fprintf(stderr, "peak: %s: cannot take the spectrum of %d samples\n", argv[1], n);
        free(a);
        free(x);
        return 1;
    }
    const int k = peak_index(a, n);
    printf("peak %d amplitude %g\n", k, a[k]);
    free(a);
    free(x);
    return 0;
}
