// The command-line host rendering a ten-minute 48 kHz stereo file, as a multiple of real time.

#include "BenchmarkSignals.h"
#include "plugin/HostedPlugin.h"
#include "render/Render.h"
#include "shared/AudioFiles.h"

#include <benchmark/benchmark.h>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int minutes = 10;

    // Written once per run: a 32-bit float WAV of noise, block by block.
    juce::File tenMinuteFile()
    {
        // Static, so later calls find the same path already written; the file is deleted when the
        // program ends.
        static const juce::TemporaryFile file (".wav");
        const auto target = file.getFile();
        if (! target.existsAsFile())
        {
            juce::WavAudioFormat wav;
            // The writer owns the stream, and its destruction at the end of this block completes
            // the file before the path is returned.
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (target), rate, 2, 32, {}, 0));
            const auto block = bench::noise (48000);
            // The same second of noise 600 times: 28,800,000 frames.
            for (int second = 0; second < minutes * 60; ++second)
                writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
        }
        return target;
    }

    void RenderTenMinutes (benchmark::State& state)
    {
        const auto input = tenMinuteFile();
        const juce::TemporaryFile output (".wav");
        HostedPlugin plugin (HostedPlugin::defaultBundle(), rate, 512);
        for (const auto* id : { "dc", "bassMono" })
            plugin.findParameter (id)->setValueNotifyingHost (1.0f);

        double realTimeMultiple = 0.0;
        for (auto _ : state)
        {
            // Opening the input, creating the output and committing it all count towards the
            // benchmark's time.
            const auto reader = AudioFiles::openReader (input);
            OutputFile out (output.getFile(), rate, 2);
            RenderJob job (*reader, plugin.instance());
            job.output = &out;
            const auto result = render (std::move (job));
            out.commit();
            // 28,800,000 frames at 48000 are 600 s of audio, so a render of 2 s gives 300. Each
            // iteration overwrites the value, so the last one is reported.
            realTimeMultiple = (double) result.frames / rate / result.seconds;
        }
        // RatioReporter looks the counter up by this exact name.
        state.counters["xRealTime"] = realTimeMultiple;
    }
}

// Wall time makes the reporter take the real time rather than the CPU time for this benchmark.
BENCHMARK (RenderTenMinutes)->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
