// A C++ program built against an installed Velkor: the header's routines
// link with C names from C++, and the phase and amplitude spectra of the
// worked N = 4 example come out as expected.
#include <velkor.h>

#include <cstdio>
#include <vector>

int main()
{
    const std::vector<float> x = {1, 2, 3, 4};
    const std::vector<float> p_want = {0, -0.78539819f, -0.0f, 0.78539819f};
    std::vector<float> p(x.size());
    std::vector<float> h = x;
    std::vector<float> a(x.size());
    const int n = static_cast<int>(x.size());
    bool bad = argument_har(x.data(), p.data(), n) != 0;
    for (int k = 0; k < n; k++) {
        if (p[k] != p_want[k]) {
            std::printf("argument_har[%d] = %.9g, want %.9g\n", k, p[k], p_want[k]);
            bad = true;
        }
    }
    // The amplitude of the unnormalised spectrum is N times that of
    // spectr_har; element 0 is |sum of x| = 10.
    bad |= fht(h.data(), n) != 0;
    spectr(h.data(), a.data(), n);
    if (a[0] != 10.0f || a[2] != 2.0f) {
        std::printf("spectr = %g %g, want 10 2\n", a[0], a[2]);
        bad = true;
    }
    std::puts(bad ? "c++ consumer: FAILED" : "c++ consumer: ok");
    return bad ? 1 : 0;
}
