/*
 * Streams the input through the plug-in and, where a writer is given, into the output. For each
 * block the parameter changes that are due are applied first; then the audio is read, processed,
 * metered and written. The meters, frame count and time taken go back in a RenderResult, whose
 * describe() turns them into text.
 */
#include "Render.h"

#include "Progress.h"
#include "ToolError.h"

namespace
{
    juce::int64 startSampleOf (const ParameterSetting& change, double sampleRate)
    {
        // Rounding up keeps a change from acting early: 0.5 s at 48000 Hz is sample 24000, which
        // with blocks of 512 takes effect at the block starting at 24064.
        return (juce::int64) std::ceil (change.seconds * sampleRate);
    }
}

RenderResult render (RenderJob job)
{
    const double rate = job.reader.sampleRate;
    const juce::int64 length = job.reader.lengthInSamples;

    // Sorting lets one forward pass find the changes that are due. Being stable, it keeps changes
    // for the same time in the given order, so the last one wins.
    std::stable_sort (job.automation.begin(), job.automation.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    auto nextChange = job.automation.cbegin();

    RenderResult result { OutputMeters (rate) };
    Progress progress (length, job.showProgress && length > (juce::int64) (rate * 5.0));

    juce::AudioBuffer<float> buffer (2, job.blockSize);
    juce::MidiBuffer midi;

    job.plugin.prepareToPlay (rate, job.blockSize);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 position = 0; position < length; position += job.blockSize)
    {
        const int numSamples = (int) std::min ((juce::int64) job.blockSize, length - position);
        // Only the last block can be short: 1200 frames in blocks of 512 end with one of 176.
        if (numSamples < job.blockSize)
            buffer.setSize (2, numSamples, false, false, true);

        for (; nextChange != job.automation.cend() && startSampleOf (*nextChange, rate) <= position; ++nextChange)
            nextChange->apply();

        job.reader.read (&buffer, 0, numSamples, position, true, true);
        job.plugin.processBlock (buffer, midi);
        result.meters.addBlock (buffer, numSamples);

        if (job.writer != nullptr && ! job.writer->writeFromAudioSampleBuffer (buffer, 0, numSamples))
            fail (ExitCode::badOutput, "writing the output failed after "
                                           + juce::String ((double) position / rate, 1) + " s; nothing was kept");

        progress.update (position + numSamples);
    }

    result.seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    result.frames = length;
    job.plugin.releaseResources();
    return result;
}

juce::String RenderResult::describe (double sampleRate) const
{
    const double audioSeconds = (double) frames / sampleRate;
    const double speed = seconds > 0.0 ? audioSeconds / seconds : 0.0;

    return meters.describe()
         + "  time         " + juce::String (seconds, 3) + " s for " + juce::String (audioSeconds, 3)
         + " s of audio (" + juce::String (juce::roundToInt (speed)) + "x real time)\n";
}
