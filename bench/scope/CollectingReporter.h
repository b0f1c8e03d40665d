// The console report of Google Benchmark that also keeps each benchmark's
// adjusted real time (in its own unit), for ratios printed after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realTime[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> realTime;
};
