// A console reporter that also keeps every run's time, and prints the table
// of ratios between paired cases (the same name but for its last part).
#pragma once
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>
#include <vector>

struct bench_result {
    double ms_per_frame;
    double ns_per_step;  // 0 when not counted
};

class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // CPU time for the single-threaded renderers; wall time where OpenGL
    // works on threads of its own.
    // Colours only on a terminal, so that logs stay plain text.
    explicit ratio_reporter(bool real_time)
        : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular),
          use_real_time(real_time)
    {
    }

    std::map<std::string, bench_result> results;
    std::vector<std::string> order;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            std::string name = run.benchmark_name();
            const std::string real = "/real_time";
            if (name.size() > real.size() &&
                name.compare(name.size() - real.size(), real.size(), real) == 0)
                name.resize(name.size() - real.size());
            bench_result r{0, 0};
            auto frames = run.counters.find("frames");
            auto steps = run.counters.find("steps");
            // Counters hold per-iteration figures; times are per iteration
            // in the case's unit (milliseconds here).
            const double ms = time_ms(run);
            const double per = frames != run.counters.end() ? double(frames->second) : 1.0;
            r.ms_per_frame = ms / per;
            if (steps != run.counters.end() && double(steps->second) > 0)
                r.ns_per_step = ms * 1e6 / double(steps->second);
            if (!results.count(name))
                order.push_back(name);
            results[name] = r;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // One row per case that has both the base and the compared variant.
    void print_ratios(const char *base, const char *compared, const char *title) const
    {
        std::printf("\n%s\n", title);
        std::printf("%-46s %12s %12s %8s %10s %10s\n", "case", base, compared, "ratio",
                    "ns/step", "ns/step");
        for (const std::string &name : order) {
            const std::string suffix = std::string("/") + base;
            if (name.size() <= suffix.size() ||
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string stem = name.substr(0, name.size() - suffix.size());
            auto other = results.find(stem + "/" + compared);
            if (other == results.end())
                continue;
            const bench_result &a = results.at(name), &b = other->second;
            std::printf("%-46s %9.3f ms %9.3f ms %8.3f", stem.c_str(), a.ms_per_frame,
                        b.ms_per_frame, b.ms_per_frame / a.ms_per_frame);
            if (a.ns_per_step > 0)
                std::printf(" %10.3f %10.3f", a.ns_per_step, b.ns_per_step);
            std::printf("\n");
        }
    }

private:
    bool use_real_time;

    double time_ms(const Run &run) const
    {
        const double t = use_real_time ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        switch (run.time_unit) {
        case benchmark::kNanosecond: return t * 1e-6;
        case benchmark::kMicrosecond: return t * 1e-3;
        case benchmark::kMillisecond: return t;
        default: return t * 1e3;
        }
    }
};
