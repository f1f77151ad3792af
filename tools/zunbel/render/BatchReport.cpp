/*
 * Shows a batch on the terminal as a progress bar, a line for each finished file and a closing
 * summary. Rendering threads store their progress in atomics and print their own lines, while a
 * timer redraws the bar from those values. The terminal mutex guards the bar, the output and the
 * sum of audio seconds, so lines and bar do not mix. finish() belongs after the last file has been
 * reported.
 */
#include "render/BatchReport.h"

#include <cstdio>

namespace
{
    juce::int64 bytesOf (const BatchPlan& plan)
    {
        juce::int64 total = 0;
        for (const auto& entry : plan.entries)
            total += entry.bytes;
        return total;
    }

    // 125.4 seconds give "2:05". Minutes are not split into hours, so 3725 seconds give "62:05".
    juce::String minutesAndSeconds (double seconds)
    {
        const auto whole = juce::roundToInt (seconds);
        return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
    }

    // 120 seconds of audio in 4 seconds give "30x real time"; an elapsed time of zero gives 0
    // instead of a division by zero.
    juce::String speed (double audioSeconds, double seconds)
    {
        return juce::String (seconds > 0.0 ? juce::roundToInt (audioSeconds / seconds) : 0) + "x real time";
    }
}

BatchReport::BatchReport (const BatchPlan& batch)
    : plan (batch),
      doneFractions (new std::atomic<double>[batch.entries.size()]),
      totalBytes (bytesOf (batch)),
      bar (totalBytes, true)
{
    // The fractions need a value before the timer starts, because redraw reads all of them.
    for (size_t i = 0; i < plan.entries.size(); ++i)
        doneFractions[i] = 0.0;
    startTimerHz (4);
}

BatchReport::~BatchReport()
{
    // The callback uses the members, so it must be stopped before they go, also when finish() was
    // never reached.
    stopTimer();
}

void BatchReport::progress (size_t entry, juce::int64 framesDone, juce::int64 frames)
{
    // A file without frames counts as done, which avoids dividing by zero.
    doneFractions[entry] = frames > 0 ? (double) framesDone / (double) frames : 1.0;
}

void BatchReport::written (size_t entry, const RenderResult& result, double sampleRate)
{
    const auto& meters = result.meters;
    const auto& files = plan.entries[entry];
    doneFractions[entry] = 1.0;
    ++filesWritten;
    {
        // The lock ends with this block because print takes the same mutex, and locking it twice
        // on one thread would hang.
        const std::lock_guard<std::mutex> hold (terminal);
        audioSeconds += (double) result.frames / sampleRate;
    }

    print (stdout, files.in.getFileName() + " -> " + files.out.getFullPathName() + "  peak L "
                       + juce::String (meters.peakDb (0), 2) + " dB R " + juce::String (meters.peakDb (1), 2)
                       + " dB, correlation " + juce::String (meters.finalCorrelation(), 3) + " (minimum "
                       + juce::String (meters.minimumCorrelation(), 3) + "), "
                       + speed ((double) result.frames / sampleRate, result.seconds));
}

void BatchReport::failed (size_t entry, const ToolFailure& failure)
{
    // A failed file counts as fully done, so the bar can still reach its end and the time left
    // does not include it.
    doneFractions[entry] = 1.0;
    ++filesFailed;
    print (stderr, "zunbel: " + plan.entries[entry].in.getFileName() + ": " + failure.message);
}

void BatchReport::finish()
{
    stopTimer();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    const auto total = (int) plan.entries.size();
    // The sum is copied under a short lock that is released before print takes it again.
    const auto audio = [this] { const std::lock_guard<std::mutex> hold (terminal); return audioSeconds; }();

    print (stdout, "Wrote " + juce::String (filesWritten.load()) + " of " + juce::String (total) + " files into "
                       + plan.outDir.getFullPathName() + " in " + juce::String (seconds, 1) + " s: "
                       + minutesAndSeconds (audio) + " of audio, " + speed (audio, seconds)
                       + (filesFailed > 0 ? "; " + juce::String (filesFailed.load()) + " failed" : juce::String()));
    // print draws the bar again after its line, so the bar is cleared last. With the timer already
    // stopped, nothing brings it back.
    const std::lock_guard<std::mutex> hold (terminal);
    bar.clear();
}

void BatchReport::timerCallback()
{
    const std::lock_guard<std::mutex> hold (terminal);
    redraw();
}

// The caller must hold the terminal mutex, as timerCallback and print do; taking it here would
// lock it twice.
void BatchReport::redraw()
{
    double doneBytes = 0.0;
    // Files count by size: with 100 and 300 bytes, the first done and the second half done, this
    // gives 250 of 400.
    for (size_t i = 0; i < plan.entries.size(); ++i)
        doneBytes += doneFractions[i] * (double) plan.entries[i].bytes;

    const auto filesDone = filesWritten + filesFailed;
    bar.update ((juce::int64) doneBytes, "  " + juce::String (filesDone) + "/" + juce::String (plan.entries.size())
                                             + " files" + timeLeft (doneBytes));
}

juce::String BatchReport::timeLeft (double doneBytes) const
{
    // Time per byte of input so far, for the bytes still to go; said once there is enough to go by.
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;
    if (seconds < 1.0 || doneBytes <= 0.0)
        return {};
    // After 10 seconds for 250 of 400 bytes, the remaining 150 are expected to take 10 * 150 / 250
    // = 6 seconds, shown as "0:06 left".
    return ", " + minutesAndSeconds (seconds * ((double) totalBytes - doneBytes) / doneBytes) + " left";
}

void BatchReport::print (std::FILE* stream, const juce::String& line)
{
    const std::lock_guard<std::mutex> hold (terminal);
    // The bar has to go before the line is written, and the flush puts the line out before the bar
    // is drawn below it.
    bar.clear();
    std::fputs ((line + "\n").toRawUTF8(), stream);
    std::fflush (stream);
    redraw();
}
