// plot_rows.cpp - prints the client rows that the viewer's picture of a data
// file fills, for the end-to-end pixel checks:
//   plot_rows FILE WIDTH HEIGHT [FROM TO [SCROLL_POS [PRESS_Y MOVE_Y]]]
// The picture is the one after the file is opened (the lower pane a copy of
// the samples), scrolled to SCROLL_POS (0 by default), with the splitter at
// half height or where a drag from row PRESS_Y to row MOVE_Y leaves it.  A
// row is printed when the horizontal lines of the drawing cover at least half
// of its columns FROM to TO - 1 (all by default); sloping lines add a pixel
// or two to a row and are left out.  Rows are printed in ascending order.
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "plot.h"
#include "plot_file.h"

namespace {

struct raster {
    int width, height;
    std::vector<char> dark; // width x height pixels drawn by horizontal lines
    draw_step at;           // the current point
};

void take_step(void *context, draw_step step)
{
    raster &r = *static_cast<raster *>(context);
    if (step.kind == DRAW_LINE_TO && step.y == r.at.y && step.y >= 0 && step.y < r.height) {
        // A line leaves out its end point, as the platform draws it.
        int lo = step.x > r.at.x ? r.at.x : step.x + 1;
        int hi = step.x > r.at.x ? step.x : r.at.x + 1;
        for (int x = std::max(lo, 0); x < std::min(hi, r.width); x++)
            r.dark[static_cast<size_t>(step.y) * r.width + x] = 1;
    }
    r.at = step;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4 && argc != 6 && argc != 7 && argc != 9) {
        fputs("usage: plot_rows FILE WIDTH HEIGHT [FROM TO [SCROLL_POS [PRESS_Y MOVE_Y]]]\n",
              stderr);
        return 2;
    }
    // The samples as the one reference reading of a data file gives them.
    std::vector<float> samples;
    if (!read_plot_file("plot_rows", argv[1], &samples))
        return 1;
    const int n = static_cast<int>(samples.size());

    raster r;
    r.width = atoi(argv[2]);
    r.height = atoi(argv[3]);
    if (r.width < 1 || r.height < 1) {
        fputs("plot_rows: the client area is empty\n", stderr);
        return 2;
    }
    r.dark.assign(static_cast<size_t>(r.width) * r.height, 0);
    r.at = {DRAW_MOVE_TO, 0, 0};
    int from = argc > 4 ? atoi(argv[4]) : 0;
    int to = argc > 4 ? atoi(argv[5]) : r.width;
    if (from < 0 || to > r.width || to <= from) {
        fputs("plot_rows: the columns lie outside the client area\n", stderr);
        return 2;
    }
    int scroll_pos = argc > 6 ? atoi(argv[6]) : 0;
    float split_ratio = 0.5f;
    if (argc > 7) {
        // The drag's rule: the line moves by the pointer's travel, counted
        // from the unrounded row of the ratio at the press.
        double press = atoi(argv[7]), move = atoi(argv[8]);
        split_ratio =
            static_cast<float>((static_cast<double>(r.height) * 0.5f - press + move) / r.height);
    }
    plot_geometry(r.width, r.height, split_ratio, scroll_pos, n, samples.data(), samples.data(),
                  take_step, &r);
    for (int y = 0; y < r.height; y++) {
        const char *row = &r.dark[static_cast<size_t>(y) * r.width];
        if (2 * std::count(row + from, row + to, 1) >= to - from)
            printf("%d\n", y);
    }
    return 0;
}
