// plot_file.h - the samples of a data file as the one reference reading
// gives them, for the helpers that compute the viewer's pictures.
#ifndef VIEWER_PLOT_FILE_H
#define VIEWER_PLOT_FILE_H

#include <stdio.h>

#include <vector>

#include "reference_reader.h"

// Reads `path` into `samples`; false, with a line on stderr naming `tool`,
// when it cannot be read, ends early or holds no sample.
inline bool read_plot_file(const char *tool, const char *path, std::vector<float> *samples)
{
    FILE *f = fopen(path, "rb");
    std::vector<unsigned char> bytes;
    if (f) {
        unsigned char buf[65536];
        size_t got;
        while ((got = fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + got);
        fclose(f);
    }
    const reference_file file = reference_read(bytes.data(), bytes.size());
    if (!f || !file.has_count || file.count < 1) {
        fprintf(stderr, "%s: cannot read %s\n", tool, path);
        return false;
    }
    if (!file.complete) {
        fprintf(stderr, "%s: %s ends early\n", tool, path);
        return false;
    }
    *samples = file.samples;
    return true;
}

#endif
