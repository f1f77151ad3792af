// The zunbel tool rendering a batch of 16 one-minute 48 kHz stereo files into a folder, with one
// job and with two, as a multiple of real time: the whole command as a user runs it, process
// start and one plug-in instance per file included.

#include "BenchmarkSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <sys/resource.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int files = 16;
    constexpr int secondsPerFile = 60;

    // Written once per run: 32-bit float WAV files of noise, each different.
    const juce::File& inputFolder()
    {
        static const juce::TemporaryFile folder;
        const auto& target = folder.getFile();
        if (! target.isDirectory())
        {
            target.createDirectory();
            for (int i = 0; i < files; ++i)
            {
                juce::WavAudioFormat wav;
                const auto file = target.getChildFile ("take" + juce::String (i + 1).paddedLeft ('0', 2) + ".wav");
                std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 32, {}, 0));
                const auto block = bench::noise (48000, i + 1);
                for (int second = 0; second < secondsPerFile; ++second)
                    writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            }
        }
        return target;
    }

    double childrenCpuSeconds()
    {
        rusage usage {};
        getrusage (RUSAGE_CHILDREN, &usage);
        return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
             + ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec) / 1.0e6;
    }

    void RenderBatch (benchmark::State& state)
    {
        const auto jobs = juce::String (state.range (0));
        const juce::TemporaryFile outDir;
        const juce::StringArray command { ZUNBEL_TOOL, "render", inputFolder().getFullPathName(), "--out-dir",
                                          outDir.getFile().getFullPathName(), "--force", "-j", jobs,
                                          "--set", "dc=on", "--set", "bassMono=on" };

        double realTimeMultiple = 0.0, cpuSeconds = 0.0;
        for (auto _ : state)
        {
            const auto cpuBefore = childrenCpuSeconds();
            const auto started = juce::Time::getMillisecondCounterHiRes();
            juce::ChildProcess tool;
            if (! tool.start (command, juce::ChildProcess::wantStdErr))
            {
                state.SkipWithError ("zunbel could not be started");
                return;
            }
            const auto errors = tool.readAllProcessOutput();
            if (! tool.waitForProcessToFinish (600000) || tool.getExitCode() != 0)
            {
                static std::string message;
                message = ("zunbel failed: " + errors).toStdString();
                state.SkipWithError (message.c_str());
                return;
            }
            const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
            realTimeMultiple = files * secondsPerFile / seconds;
            cpuSeconds = childrenCpuSeconds() - cpuBefore;
        }
        outDir.getFile().deleteRecursively();

        // The machine is shared: how busy it was over the last minute goes with the figure, and
        // so does the processor time the tool took, which other work on the machine does not
        // change (a second job that gets a core of its own halves the wall time, not this).
        double load[1] {};
        getloadavg (load, 1);
        state.counters["xRealTime"] = realTimeMultiple;
        state.counters["toolCpuSeconds"] = cpuSeconds;
        state.counters["load1"] = load[0];
    }
}

BENCHMARK (RenderBatch)->ArgName ("jobs")->Arg (1)->Arg (2)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
