// plot_check.cpp - compares a picture of the viewer's client area with the
// picture its own geometry gives, pixel for pixel, for the end-to-end zoom
// checks:
//   plot_check FILE LEVEL FIRST PICTURE.pgm
// The picture (a binary PGM of the whole client area, its size the client
// area's) is the one after FILE is opened (the lower pane a copy of the
// samples), with the splitter at half height, at zoom level LEVEL from plot
// column FIRST.  Horizontal and vertical lines are drawn as the platform
// draws them, every pixel from the start up to the end point, which is left
// out; a sloping line may take any pixel of the box its end points span, so
// those pixels are not judged.  Every other pixel must be dark (below half
// grey) exactly where a line lies.  Prints how many pixels differ; the
// status is 0 when none does.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "plot.h"
#include "plot_file.h"

namespace {

enum pixel : char {
    BLANK,
    DRAWN,
    EITHER
};

struct canvas {
    int width, height;
    std::vector<char> px;
    draw_step at;
    void mark(long long x, long long y, pixel p)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        char &c = px[static_cast<size_t>(y) * width + x];
        if (c != DRAWN)
            c = p == DRAWN ? DRAWN : EITHER;
    }
};

void take_step(void *context, draw_step step)
{
    canvas &c = *static_cast<canvas *>(context);
    if (step.kind == DRAW_LINE_TO) {
        long long x0 = c.at.x, y0 = c.at.y, x1 = step.x, y1 = step.y;
        long long lx = std::max(0LL, std::min(x0, x1)),
                  hx = std::min<long long>(c.width, std::max(x0, x1) + 1);
        long long ly = std::max(0LL, std::min(y0, y1)),
                  hy = std::min<long long>(c.height, std::max(y0, y1) + 1);
        if (y0 == y1 || x0 == x1) {
            // The end point is not drawn.
            for (long long x = lx; x < hx; x++)
                for (long long y = ly; y < hy; y++)
                    if (x != x1 || y != y1)
                        c.mark(x, y, DRAWN);
        } else {
            for (long long x = lx; x < hx; x++)
                for (long long y = ly; y < hy; y++)
                    c.mark(x, y, EITHER);
        }
    }
    c.at = step;
}

// A binary PGM of 8-bit greys.
bool read_pgm(const char *path, int *width, int *height, std::vector<unsigned char> *grey)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    int maxval = 0;
    bool ok = fscanf(f, "P5 %d %d %d", width, height, &maxval) == 3 && maxval == 255 &&
              fgetc(f) != EOF && *width > 0 && *height > 0;
    if (ok) {
        grey->resize(static_cast<size_t>(*width) * *height);
        ok = fread(grey->data(), 1, grey->size(), f) == grey->size();
    }
    fclose(f);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        fputs("usage: plot_check FILE LEVEL FIRST PICTURE.pgm\n", stderr);
        return 2;
    }
    std::vector<float> samples;
    if (!read_plot_file("plot_check", argv[1], &samples))
        return 2;
    const int n = static_cast<int>(samples.size());
    canvas c;
    std::vector<unsigned char> grey;
    if (!read_pgm(argv[4], &c.width, &c.height, &grey)) {
        fprintf(stderr, "plot_check: %s is no 8-bit binary PGM\n", argv[4]);
        return 2;
    }
    c.px.assign(grey.size(), BLANK);
    c.at = {DRAW_MOVE_TO, 0, 0};
    plot_geometry_zoomed(c.width, c.width, c.height, 0.5f, atoi(argv[2]), atoi(argv[3]), n,
                         {samples.data(), nullptr}, {samples.data(), nullptr}, take_step, &c);
    long long differ = 0, judged = 0, first_x = -1, first_y = -1;
    for (int y = 0; y < c.height; y++) {
        for (int x = 0; x < c.width; x++) {
            char want = c.px[static_cast<size_t>(y) * c.width + x];
            if (want == EITHER)
                continue;
            judged++;
            bool dark = grey[static_cast<size_t>(y) * c.width + x] < 128;
            if (dark != (want == DRAWN) && differ++ == 0) {
                first_x = x;
                first_y = y;
            }
        }
    }
    printf("%lld of %lld pixels differ", differ, judged);
    if (differ)
        printf(", the first at %lld,%lld", first_x, first_y);
    printf("\n");
    return differ ? 1 : 0;
}
