/*
 * Pulls audio from the reader block by block, runs it through the plug-in in place, and passes the
 * same buffer to the meters and then to the output. The automation is sorted by time and walked
 * once with a single iterator, and a block is cut wherever a change falls inside it. A refused
 * write ends the render through fail(); otherwise the result carries the meters, the frame count
 * and the time taken.
 */
#include "render/Render.h"

#include "shared/AudioFiles.h"
#include "shared/Progress.h"
#include "shared/ToolError.h"

juce::int64 sampleOf (const ParameterSetting& change, double sampleRate)
{
    // At 44100 Hz a change at 0.5 s falls on sample 22050.
    return (juce::int64) std::llround (change.seconds * sampleRate);
}

void checkAutomationTimes (const std::vector<ParameterSetting>& automation, const juce::AudioFormatReader& reader,
                           const juce::File& file)
{
    // Compared by sample, not by seconds, so the rounding counts: in a file of 48000 samples at
    // 48000 Hz, a change at 0.99999 s rounds from 47999.52 to sample 48000 and is refused.
    for (const auto& change : automation)
        if (sampleOf (change, reader.sampleRate) >= reader.lengthInSamples)
            fail (ExitCode::usage, "the change of " + change.id + " at " + juce::String (change.seconds) + " s falls after the end of "
                                       + file.getFileName() + ", whose last sample is at "
                                       + juce::String ((double) (reader.lengthInSamples - 1) / reader.sampleRate, 6) + " s");
}

RenderResult render (RenderJob job)
{
    const double rate = job.reader.sampleRate;
    const juce::int64 length = job.reader.lengthInSamples;

    // Stable, so changes given for the same time keep their order and the later one is applied
    // last.
    std::stable_sort (job.automation.begin(), job.automation.end(),
                      [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    auto nextChange = job.automation.cbegin();
    const auto nextChangeSample = [&] { return nextChange == job.automation.cend() ? length : sampleOf (*nextChange, rate); };

    RenderResult result { OutputMeters (rate) };
    Progress progress (length, job.showProgress && length > (juce::int64) (rate * 5.0));

    juce::AudioBuffer<float> buffer (2, job.blockSize);
    juce::MidiBuffer midi;

    job.plugin.prepareToPlay (rate, job.blockSize);
    const auto started = juce::Time::getMillisecondCounterHiRes();

    for (juce::int64 position = 0; position < length; position += job.blockSize)
    {
        const int numSamples = (int) std::min ((juce::int64) job.blockSize, length - position);
        job.reader.read (&buffer, 0, numSamples, position, true, true);

        // The block in parts that each start where a change falls (one part when none does).
        for (int start = 0; start < numSamples;)
        {
            // Applies every change due by the part's first sample. The next change then lies
            // beyond it, so the part below holds at least one sample and the loop moves on.
            for (; nextChange != job.automation.cend() && sampleOf (*nextChange, rate) <= position + start; ++nextChange)
                nextChange->apply();

            // With a block of 512 at position 1024 and a change at sample 1200, the parts are 0 to
            // 176 and 176 to 512. Once no change is left, the file's length stands in for it and
            // the part runs to the end of the block.
            const int end = (int) std::min ((juce::int64) numSamples, nextChangeSample() - position);
            // Refers to the block's own memory without copying, so the write below finds the
            // processed samples of all parts in 'buffer'.
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, start, end - start);
            job.plugin.processBlock (part, midi);
            // Fed part by part, because the plug-in sees each part as a block of its own.
            result.meters.addBlock (part, part.getNumSamples());
            start = end;
        }

        if (job.output != nullptr && ! job.output->write (buffer, numSamples))
            fail (ExitCode::badOutput, "writing the output failed after " + juce::String ((double) position / rate, 1)
                                           + " s of audio (" + job.output->problem() + "); nothing was kept");

        progress.update (position + numSamples);
        if (job.onProgress)
            job.onProgress (position + numSamples);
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
