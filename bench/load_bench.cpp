// load_bench.cpp - reading the samples of a data file of 10^7 samples, one
// per line as "%.9g" writes them: the viewer's block reader against the
// fscanf loop and against reading the file whole and converting with
// std::from_chars (the floor for a reader that keeps every value); after the
// run, a table of the ratios from the medians of that same run.
#include "bench_common.h"
#include "median_table.h"
#include "data_file.h"
#include "sample_array.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const int SAMPLES = 10000000;

std::string data_path()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("velkor_load_bench_" + std::to_string(std::rand()) + ".dat"))
                                        .string();
    return path;
}

void write_data_file()
{
    std::FILE *f = std::fopen(data_path().c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "%d\n", SAMPLES);
    std::uint32_t s = 2463534242u;
    for (int i = 0; i < SAMPLES; i++) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        const double v =
            std::ldexp(static_cast<double>(static_cast<std::int32_t>(s)) / 2147483648.0,
                       static_cast<int>(s % 16) - 8);
        std::fprintf(f, "%.9g\n", static_cast<double>(static_cast<float>(v)));
    }
    std::fclose(f);
}

// Opens the file and reads the count; null when it fails.
std::FILE *open_after_count(int *count)
{
    std::FILE *f = std::fopen(data_path().c_str(), "r");
    if (f && std::fscanf(f, "%d\n", count) != 1) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

template <bool (*reader)(std::FILE *, float *, int)>
void bm_reader(benchmark::State &state)
{
    std::vector<float> v(SAMPLES);
    for (auto _ : state) {
        int count = 0;
        std::FILE *f = open_after_count(&count);
        if (!f || count != SAMPLES || !reader(f, v.data(), count)) {
            state.SkipWithError("reading failed");
            if (f)
                std::fclose(f);
            break;
        }
        std::fclose(f);
        benchmark::ClobberMemory();
    }
}

// The viewer's reader over the whole file, count and samples.
void bm_viewer_reader(benchmark::State &state)
{
    for (auto _ : state) {
        std::FILE *f = std::fopen(data_path().c_str(), "r");
        int count = 0;
        float *samples = nullptr;
        const bool ok = f && read_data_file(f, DATA_FILE_BLOCK, &count, &samples) == READ_OK &&
                        count == SAMPLES;
        if (f)
            std::fclose(f);
        free_sample_array(samples);
        if (!ok) {
            state.SkipWithError("reading failed");
            break;
        }
        benchmark::ClobberMemory();
    }
}

// The plain loop of the C library's formatted input.
bool read_fscanf_loop(std::FILE *f, float *out, int n)
{
    for (int i = 0; i < n; i++)
        if (std::fscanf(f, "%g\n", &out[i]) != 1)
            return false;
    return true;
}

// The whole rest of the file into memory, then std::from_chars number by
// number (no '+', inf, nan or hexadecimal forms, which this file has not).
bool read_whole_from_chars(std::FILE *f, float *out, int n)
{
    const long start = std::ftell(f);
    std::vector<char> text(
        static_cast<std::size_t>(std::filesystem::file_size(data_path()) - start));
    text.resize(std::fread(text.data(), 1, text.size(), f));
    const char *p = text.data();
    const char *end = p + text.size();
    for (int i = 0; i < n; i++) {
        while (p < end && (*p == '\n' || *p == ' '))
            p++;
        const std::from_chars_result r = std::from_chars(p, end, out[i]);
        if (r.ec != std::errc())
            return false;
        p = r.ptr;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    write_data_file();
    benchmark::RegisterBenchmark("fscanf_loop", bm_reader<read_fscanf_loop>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("block_reader", bm_viewer_reader)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("whole_from_chars", bm_reader<read_whole_from_chars>)
        ->Unit(benchmark::kMillisecond);
    median_reporter reporter;
    if (!run_benchmarks(argc, argv, reporter))
        return 1;
    std::remove(data_path().c_str());

    const double scanf_ns = reporter.median("fscanf_loop");
    const double ours = reporter.median("block_reader");
    const double floor = reporter.median("whole_from_chars");
    std::printf(
        "\n-- ratios\n\nloading 10^7 samples (\"%%.9g\", one per line), medians of one run\n\n");
    std::printf("| reader | time | per sample | fscanf / this | this / whole + from_chars |\n");
    std::printf("| --- | ---: | ---: | ---: | ---: |\n");
    const struct {
        const char *what;
        double ns;
    } rows[] = {{"fscanf \"%g\\n\" loop", scanf_ns},
                {"block reader (the viewer)", ours},
                {"whole file + std::from_chars", floor}};
    for (const auto &r : rows) {
        if (r.ns <= 0 || scanf_ns <= 0 || floor <= 0)
            continue;
        std::printf("| %s | %s | %.1f ns | %.2f | %.2f |\n", r.what, readable_time(r.ns).c_str(),
                    r.ns / SAMPLES, scanf_ns / r.ns, r.ns / floor);
    }
    std::printf("\ntargets: block reader at least 4 times faster than the fscanf loop, and within "
                "1.3 times\n"
                "the whole file + std::from_chars\n");
    return 0;
}
