// zunbel check on one long 48 kHz stereo file, ten minutes and an hour long, with one job: the
// whole command as a user runs it, as a multiple of real time, and the tool's peak memory, which
// must not grow with the file's length.

#include "BenchmarkSignals.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    constexpr double rate = 48000.0;

    // 16-bit WAV of noise, made once per run and deleted at its end.
    juce::File longFile (int minutes)
    {
        static std::map<int, std::unique_ptr<juce::TemporaryFile>> files;
        auto& slot = files[minutes];
        if (slot == nullptr)
        {
            slot = std::make_unique<juce::TemporaryFile> (".wav");
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (new juce::FileOutputStream (slot->getFile()), rate, 2, 16, {}, 0));
            const auto second = bench::noise ((int) rate, minutes);
            for (int i = 0; i < minutes * 60; ++i)
                writer->writeFromAudioSampleBuffer (second, 0, second.getNumSamples());
        }
        return slot->getFile();
    }

    void CheckLongFile (benchmark::State& state)
    {
        const auto minutes = (int) state.range (0);
        const auto file = longFile (minutes);

        double realTimeMultiple = 0.0;
        long peakKilobytes = 0;
        for (auto _ : state)
        {
            const auto started = juce::Time::getMillisecondCounterHiRes();
            const auto child = fork();
            if (child == 0)
            {
                std::freopen ("/dev/null", "w", stdout);
                execl (ZUNBEL_TOOL, ZUNBEL_TOOL, "check", file.getFullPathName().toRawUTF8(), "-j", "1", "--fail-on", "none", nullptr);
                _exit (127);
            }
            int status = 0;
            rusage usage {};
            wait4 (child, &status, 0, &usage);   // this child's own peak, not the largest of all children
            if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
            {
                state.SkipWithError ("zunbel check failed");
                return;
            }
            realTimeMultiple = minutes * 60.0 / ((juce::Time::getMillisecondCounterHiRes() - started) / 1000.0);
            peakKilobytes = usage.ru_maxrss;
        }

        double load[1] {};
        getloadavg (load, 1);
        state.counters["checkXRealTime"] = realTimeMultiple;   // not a render's: no 300x target
        state.counters["peakMemoryMB"] = (double) peakKilobytes / 1024.0;
        state.counters["load1"] = load[0];
    }
}

BENCHMARK (CheckLongFile)->ArgName ("minutes")->Arg (10)->Arg (60)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
