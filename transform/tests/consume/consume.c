/* A C program built against an installed Velkor: checks the worked N = 4
 * example through fht, spectr_har and furie_har/furie_inv. */
#include <stdio.h>
#include <velkor.h>

/* Compares with !=, so there is no tolerance: -0 matches 0 and a NaN fails. Each mismatch is
   printed before 1 is returned. */
static int check(const char *what, const float *got, const float *want, int n)
{
    int bad = 0;
    for (int k = 0; k < n; k++) {
        if (got[k] != want[k]) {
            printf("%s[%d] = %.9g, want %.9g\n", what, k, got[k], want[k]);
            bad = 1;
        }
    }
    return bad;
}

int main(void)
{
    const float x[4] = {1, 2, 3, 4};
    const float h_want[4] = {10, -4, -2, 0};
    /* Amplitudes divided by N: |1+2+3+4| / 4 = 2.5. */
    const float a_want[4] = {2.5f, 0.70710677f, 0.5f, 0.70710677f};
    /* The round trip returns N times x, so 1 becomes 4. */
    const float inv_want[4] = {4, 8, 12, 16};
    float h[4] = {1, 2, 3, 4};
    float a[4], r[4], i[4], back[4];
    int bad = 0;

    /* fht overwrites h; a nonzero status short-circuits past the comparison. */
    bad |= fht(h, 4) != 0 || check("fht", h, h_want, 4);
    bad |= spectr_har(x, a, 4) != 0 || check("spectr_har", a, a_want, 4);
    bad |= furie_har(x, r, i, 4) != 0 || furie_inv(back, r, i, 4) != 0 ||
           check("furie_inv", back, inv_want, 4);
    puts(bad ? "c consumer: FAILED" : "c consumer: ok");
    return bad;
}
