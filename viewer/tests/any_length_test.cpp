// any_length_test.cpp - the transform commands on a data file whose length
// is not a power of two: the lower pane gets the transform, not the
// untransformed copy.
#include "commands.h"
#include "state.h"

#include <cmath>
#include <vector>

#include "support.h"
#include "velkor.h"

namespace {

class any_length_test : public viewer_test {
  protected:
    std::vector<float> shown_after(plat_wparam command);
};

const int COUNT = 1000;
const int COSINE_BIN = 37;
const int SINE_BIN = 123;
const float OFFSET = 0.5f;
const float COSINE_AMPLITUDE = 2.0f;
const float SINE_AMPLITUDE = 1.0f;
const double PI = 3.14159265358979323846;

// An offset, a cosine and a sine, each on an exact bin of COUNT samples.
std::vector<float> tones()
{
    std::vector<float> x(COUNT);
    for (int n = 0; n < COUNT; n++) {
        const double t = 2 * PI * n / COUNT;
        x[n] = static_cast<float>(OFFSET + COSINE_AMPLITUDE * std::cos(COSINE_BIN * t) +
                                  SINE_AMPLITUDE * std::sin(SINE_BIN * t));
    }
    return x;
}

// H[k] by the direct sum in long double, k n reduced modulo N first.
std::vector<long double> direct_hartley(const std::vector<float> &x)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const long long n = static_cast<long long>(x.size());
    std::vector<long double> h(n);
    for (long long k = 0; k < n; k++) {
        long double s = 0;
        for (long long j = 0; j < n; j++) {
            const long double a = 2 * pi * ((k * j) % n) / n;
            s += x[j] * (std::cos(a) + std::sin(a));
        }
        h[k] = s;
    }
    return h;
}

// The library's own result for `command` on x.
std::vector<float> library_result(plat_wparam command, const std::vector<float> &x)
{
    std::vector<float> out = x;
    int status = -1;
    switch (command) {
    case CMD_HARTLEY: status = fht(out.data(), COUNT); break;
    case CMD_POWER_SPECTRUM: status = spectr_har(x.data(), out.data(), COUNT); break;
    case CMD_PHASE_SPECTRUM: status = argument_har(x.data(), out.data(), COUNT); break;
    default: break;
    }
    EXPECT_EQ(status, 0);
    return out;
}

// Loads the tones, runs `command` and returns the lower pane: the command
// repaints once, leaves the samples alone and shows the library's result.
std::vector<float> any_length_test::shown_after(plat_wparam command)
{
    const std::vector<float> x = tones();
    load(x);
    send(MSG_COMMAND, command);
    EXPECT_EQ(log_lines("invalidate").size(), 1u);
    EXPECT_EQ(samples(), x);
    EXPECT_EQ(display(), library_result(command, x));
    return display();
}

TEST_F(any_length_test, hartley_command_shows_the_hartley_spectrum)
{
    const std::vector<float> x = tones();
    const std::vector<float> shown = shown_after(CMD_HARTLEY);

    const std::vector<long double> want = direct_hartley(x);
    long double scale = 0;
    for (long double v : want)
        scale = std::fmax(scale, std::fabs(v));
    for (int k = 0; k < COUNT; k++)
        ASSERT_NEAR(shown[k], static_cast<double>(want[k]), 3e-7 * static_cast<double>(scale))
            << "k " << k;
}

TEST_F(any_length_test, power_spectrum_command_shows_the_tones)
{
    const std::vector<float> shown = shown_after(CMD_POWER_SPECTRUM);

    // |F[k]| / N: the offset at 0, half of each amplitude at a tone's bin and
    // its mirror, and only the rounding of the samples elsewhere.
    for (int k = 0; k < COUNT; k++) {
        double want = 0;
        if (k == 0)
            want = OFFSET;
        else if (k == COSINE_BIN || k == COUNT - COSINE_BIN)
            want = COSINE_AMPLITUDE / 2;
        else if (k == SINE_BIN || k == COUNT - SINE_BIN)
            want = SINE_AMPLITUDE / 2;
        EXPECT_NEAR(shown[k], want, 1e-6) << "k " << k;
    }
}

TEST_F(any_length_test, phase_spectrum_command_shows_the_phases)
{
    const std::vector<float> shown = shown_after(CMD_PHASE_SPECTRUM);

    // The cosine's coefficient is real, the sine's imaginary.
    EXPECT_NEAR(shown[COSINE_BIN], 0.0, 1e-5);
    EXPECT_NEAR(std::fabs(shown[SINE_BIN]), PI / 2, 1e-5);
}

} // namespace
