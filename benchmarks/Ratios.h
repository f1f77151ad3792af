#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Collects each benchmark's time per iteration, so the run can end with a table of ratios
// against baselines measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override;

    double nanoseconds (const std::string& name) const;
    void printTable() const;

private:
    std::map<std::string, double> times;
    std::map<std::string, double> realTime;
    std::map<std::string, double> cpuPercent;
};
