#include "Ratios.h"

#include <cstdio>

void RatioReporter::ReportRuns (const std::vector<Run>& runs)
{
    benchmark::ConsoleReporter::ReportRuns (runs);
    for (const auto& run : runs)
    {
        // With repetitions the median stands for the benchmark; otherwise its single run.
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (! (single || median) || run.error_occurred)
            continue;

        auto name = run.run_name.function_name;
        if (! run.run_name.args.empty())
            name += "/" + run.run_name.args;

        // CPU time: the machine may be doing other things; wall time for benchmarks that ask for it.
        const double perIteration = run.run_name.time_type == "real_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        times[name] = perIteration / benchmark::GetTimeUnitMultiplier (run.time_unit) * 1.0e9;
        const auto counter = run.counters.find ("xRealTime");
        if (counter != run.counters.end())
            realTime[name] = counter->second.value;
        const auto cpu = run.counters.find ("cpu%");
        if (cpu != run.counters.end())
            cpuPercent[name] = cpu->second.value;
    }
}

double RatioReporter::nanoseconds (const std::string& name) const
{
    const auto found = times.find (name);
    return found == times.end() ? -1.0 : found->second;
}

namespace
{
    struct Row
    {
        const char* what;
        std::string measured, baseline;
        double target;   // ratio not to exceed; 0 for "report only"
    };

    std::vector<Row> rows()
    {
        std::vector<Row> r;
        for (const char* config : { "Default", "AllOn" })
            for (int n : { 32, 512, 4096 })
            {
                const auto suffix = std::string (config) + "/" + std::to_string (n);
                r.push_back ({ "chain vs reference loop", "Chain" + suffix, "Reference" + suffix, 1.0 });
                r.push_back ({ "chain vs buffer copy", "Chain" + suffix, "Copy" + suffix, 0.0 });
            }
        for (int n : { 1, 32, 512 })
            r.push_back ({ "processBlock vs chain", "ProcessBlock/" + std::to_string (n), "ChainAlone/" + std::to_string (n),
                           n == 32 ? 1.25 : 0.0 });
        for (int n : { 32, 512 })
            r.push_back ({ "VST3 module vs in-process", "HostedModule/" + std::to_string (n), "InProcess/" + std::to_string (n),
                           n == 32 ? 2.0 : 0.0 });
        for (int n : { 32, 64, 128, 512 })
            r.push_back ({ "per frame vs peer balance LV2, defaults", "HostedDefault/" + std::to_string (n),
                           "PeerBalance/" + std::to_string (n), n == 512 ? 0.7 : 1.0 });
        // The raw loops, no framework hosting on either side: the VST3 module as a DAW calls it
        // against the peer through lilv, per stereo frame.
        for (int n : { 32, 64, 128, 512 })
            r.push_back ({ "raw loop per frame vs peer through lilv", "RawModule/" + std::to_string (n),
                           "RawPeer/" + std::to_string (n), 1.0 });
        // The LV2 plug-in and the peer through the same raw lilv loop, per stereo frame.
        for (int n : { 32, 64, 128, 512 })
            r.push_back ({ "raw LV2 per frame vs peer through lilv", "RawLv2/" + std::to_string (n),
                           "RawPeer/" + std::to_string (n), 1.0 });
        // Per stereo frame of a 512-sample block, with parameter points against none.
        for (int points : { 1, 4, 16 })
            r.push_back ({ "512-sample block with points vs none", "RawModulePoints/" + std::to_string (points),
                           "RawModulePoints/0", 0.0 });
        // The worst a careless host's queues can cost a block: a queue claiming two billion points
        // (0), one of 200,000 unsorted points (1), 20,000 queues (2).
        for (int queues : { 0, 1, 2 })
            r.push_back ({ "512 samples, careless queues vs none", "RawModuleCareless/" + std::to_string (queues),
                           "RawModulePoints/0", 0.0 });
        for (int block : { 100, 1000, 5000 })
            r.push_back ({ "16 tail blocks vs the first 16 silent", "DecayTail/" + std::to_string (block), "DecayTail/0", 0.0 });
        // The peak level is converted twice per processed block, the coefficients once per change.
        r.push_back ({ "peak level: exact vs C library", "PeakLevelExact", "PeakLevelLibrary", 0.0 });
        r.push_back ({ "exact peak level vs 32-sample processBlock", "PeakLevelExact", "ProcessBlock/32", 0.0 });
        r.push_back ({ "coefficients: exact vs C library", "CoefficientsExact", "CoefficientsLibrary", 0.0 });
        r.push_back ({ "construct+destroy vs empty processor", "CreateProcessor", "CreateEmptyProcessor", 3.0 });
        r.push_back ({ "the same, first instance (timer thread)", "CreateFirstProcessor", "CreateEmptyProcessor", 0.0 });
        r.push_back ({ "construct+destroy with editor vs empty", "CreateProcessorWithEditor", "CreateEmptyProcessor", 0.0 });
        r.push_back ({ "state save vs empty processor", "SaveState", "CreateEmptyProcessor", 0.0 });
        r.push_back ({ "state restore vs empty processor", "RestoreState", "CreateEmptyProcessor", 0.0 });
        r.push_back ({ "tick + repaint, correlation moved", "EditorTick/1", "EditorPaint/820/420", 0.15 });
        r.push_back ({ "tick + repaint, meters only", "EditorTick/0", "EditorPaint/820/420", 0.15 });
        r.push_back ({ "full paint 1400x800 vs 820x420", "EditorPaint/1400/800", "EditorPaint/820/420", 0.0 });
        return r;
    }
}

void RatioReporter::printTable() const
{
    std::printf ("\n%-40s %-28s %14s %14s %8s %8s\n", "comparison", "measured", "ns", "baseline ns", "ratio", "target");
    for (const auto& row : rows())
    {
        const double m = nanoseconds (row.measured), b = nanoseconds (row.baseline);
        if (m < 0 || b <= 0)
            continue;
        const double ratio = m / b;
        char target[32] = "-";
        if (row.target > 0)
            std::snprintf (target, sizeof (target), "%s%.2f", ratio <= row.target ? "<=" : "!>", row.target);
        std::printf ("%-40s %-28s %14.1f %14.1f %8.3f %8s\n", row.what, row.measured.c_str(), m, b, ratio, target);
    }
    // The plug-in's own cost per block: what it takes above the floor module, which passes the
    // framework's code with the same buses and parameters (through the framework's hosting, and
    // in the raw loop).
    const auto ownAboveFloor = [this] (const char* what, const std::string& plugin, const std::string& floorModule)
    {
        for (int n : { 32, 64, 128, 512 })
        {
            const auto size = std::to_string (n);
            const double own = nanoseconds (plugin + size), floor = nanoseconds (floorModule + size);
            if (own >= 0 && floor > 0)
                std::printf ("%-40s %-28s %14.1f %14.1f %8s %8s\n", what, (plugin + size).c_str(), own - floor, floor, "-", "-");
        }
    };
    ownAboveFloor ("own ns per block above the floor", "HostedDefault/", "FloorModule/");
    ownAboveFloor ("raw loop: own ns above the floor", "RawModule/", "RawFloor/");
    for (const auto& [name, multiple] : realTime)
        std::printf ("%-40s %-28s %14.1f %14s %8.1f %8s\n", "render, times faster than real time", name.c_str(),
                     nanoseconds (name), "-", multiple, multiple >= 300.0 ? ">=300" : "!<300");
    // Two jobs on two cores: how near the batch comes to twice the throughput of one job.
    const double oneJob = nanoseconds ("RenderBatch/jobs:1"), twoJobs = nanoseconds ("RenderBatch/jobs:2");
    if (oneJob > 0 && twoJobs > 0)
        std::printf ("%-40s %-28s %14.1f %14.1f %8.3f %8s\n", "batch throughput, -j 2 vs -j 1", "RenderBatch/jobs:2",
                     twoJobs, oneJob, oneJob / twoJobs, "-");

    // An open editor: CPU of the host process beyond its audio thread with the editor shown, and
    // the editor's own share, above the same run with the editor created but not shown.
    struct EditorRow { const char* shown; const char* hidden; double target; };
    for (const auto& row : { EditorRow { "moving/820x420", "moving/820x420", 2.0 }, EditorRow { "moving/1400x800", "moving/820x420", 0.0 },
                             EditorRow { "steady/820x420", "steady/820x420", 0.0 } })
    {
        const auto shown = cpuPercent.find (std::string ("OpenEditor/shown/") + row.shown);
        const auto hidden = cpuPercent.find (std::string ("OpenEditor/hidden/") + row.hidden);
        if (shown == cpuPercent.end() || hidden == cpuPercent.end())
            continue;
        const double share = shown->second - hidden->second;
        char target[32] = "-";
        if (row.target > 0)
            std::snprintf (target, sizeof (target), "%s%.2f", share <= row.target ? "<=" : "!>", row.target);
        std::printf ("%-40s %-28s %13.2f%% %13.2f%% %7.2f%% %8s\n", "open editor, CPU % of a core", (std::string ("shown/") + row.shown).c_str(),
                     shown->second, hidden->second, share, target);
    }
}
