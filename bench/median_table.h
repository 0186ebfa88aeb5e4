// median_table.h - a console reporter that also keeps, for each benchmark,
// the median of its CPU times over the repetitions, so a program can print
// its table of ratios after the run from the times of that same run.
#ifndef VELKOR_MEDIAN_TABLE_H
#define VELKOR_MEDIAN_TABLE_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct median_reporter : benchmark::ConsoleReporter {
    std::map<std::string, std::vector<double>> times; // nanoseconds, per repetition
    std::map<std::string, double> medians;            // the library's own median

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            // The process's CPU time, in the run's own time unit: every
            // benchmark runs on one thread, and on a shared machine the wall
            // time of a run that was preempted includes other programs'.
            const double ns =
                r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9;
            if (r.run_type == Run::RT_Iteration)
                times[r.run_name.str()].push_back(ns);
            else if (r.aggregate_name == "median")
                medians[r.run_name.str()] = ns;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Median time in nanoseconds of the benchmark called name, or -1.
    double median(const std::string &name) const
    {
        const auto known = medians.find(name);
        if (known != medians.end())
            return known->second;
        const auto it = times.find(name);
        if (it == times.end() || it->second.empty())
            return -1;
        std::vector<double> t = it->second;
        std::sort(t.begin(), t.end());
        const std::size_t m = t.size() / 2;
        return t.size() % 2 ? t[m] : (t[m - 1] + t[m]) / 2;
    }

    // (slowest - fastest) / median of the repetitions of name, or -1.
    double spread(const std::string &name) const
    {
        const auto it = times.find(name);
        const double m = median(name);
        if (it == times.end() || it->second.empty() || m <= 0)
            return -1;
        const auto [lo, hi] = std::minmax_element(it->second.begin(), it->second.end());
        return (*hi - *lo) / m;
    }
};

// A spread (median_reporter::spread) as a whole percentage, or "-".
inline std::string percent(double spread)
{
    char buf[16];
    if (spread < 0)
        return "-";
    std::snprintf(buf, sizeof buf, "%.0f %%", 100 * spread);
    return buf;
}

// A time in nanoseconds in a readable unit.
inline std::string readable_time(double ns)
{
    char buf[32];
    if (ns < 0)
        return "-";
    if (ns < 1e4)
        std::snprintf(buf, sizeof buf, "%.2f µs", ns / 1e3);
    else if (ns < 1e6)
        std::snprintf(buf, sizeof buf, "%.1f µs", ns / 1e3);
    else if (ns < 1e9)
        std::snprintf(buf, sizeof buf, "%.2f ms", ns / 1e6);
    else
        std::snprintf(buf, sizeof buf, "%.2f s", ns / 1e9);
    return buf;
}

#endif
