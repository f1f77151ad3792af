#include "check/FlatTops.h"

#include <cmath>

namespace
{
    int signOf (float value) noexcept
    {
        return value > 0.0f ? 1 : (value < 0.0f ? -1 : 0);
    }
}

FlatTops::FlatTops (double sampleRate, double stepSize)
    : rate (sampleRate), step (stepSize)
{
}

void FlatTops::follow (float sample)
{
    const auto magnitude = std::abs (sample);
    const auto sign = signOf (sample);
    const bool atTop = juce::exactlyEqual (magnitude, top) && top > 0.0f;   // equal to the bit: a flat top

    if (running.length > 0 && ! (atTop && sign == running.sign))
        finishRun();

    // The samples after the runs that ended: on the run's side, or the run is no flat top.
    for (int i = 0; i < waitingCount;)
    {
        auto& run = waiting[i];
        run.sidesAgree = run.sidesAgree && sign == run.sign;
        if (++run.samplesAfter < 2)
        {
            ++i;
            continue;
        }
        record (run);
        waiting[i] = waiting[--waitingCount];
    }

    if (magnitude > top)
    {
        // A new peak: what was counted lay below it.
        top = magnitude;
        runsByLength.clear();
        std::fill (longestByStretch.begin(), longestByStretch.end(), 0);
        waitingCount = 0;
        running = {};
    }

    if (magnitude > 0.0f && juce::exactlyEqual (magnitude, top))
    {
        if (running.length == 0)
            running = { sign, position, 0, signOf (before[0]) == sign && signOf (before[1]) == sign, 0 };
        ++running.length;
    }

    before[1] = before[0];
    before[0] = sample;
    ++position;
}

void FlatTops::finishRun() noexcept
{
    if (waitingCount < 2)
        waiting[waitingCount++] = running;
    running = {};
}

void FlatTops::record (const Run& run)
{
    if (! run.sidesAgree)
        return;
    ++runsByLength[run.length];
    if (framesPerStretch > 0)
    {
        auto& longest = longestByStretch[(size_t) std::min<juce::int64> ((juce::int64) longestByStretch.size() - 1, run.start / framesPerStretch)];
        longest = std::max (longest, run.length);
    }
}

void FlatTops::trackStretches (juce::int64 frames, int stretches)
{
    framesPerStretch = std::max<juce::int64> (1, frames);
    longestByStretch.assign ((size_t) std::max (1, stretches), 0);
}

bool FlatTops::hasFlatTopIn (int stretch) const
{
    return stretch >= 0 && stretch < (int) longestByStretch.size() && longestByStretch[(size_t) stretch] >= shortestRun();
}

int FlatTops::shortestRun() const
{
    if (top <= 0.0f)
        return 3;

    // A crest of a sine at the lowest frequency, amplitude A, stays within one step s of its top
    // for 2 sqrt (2 s / A) / (2 pi f) seconds.
    const auto within = step > 0.0 ? step : std::ldexp ((double) top, -24);
    const auto seconds = 2.0 * std::sqrt (2.0 * within / (double) top) / (2.0 * juce::MathConstants<double>::pi * lowestHz);
    return std::max (3, (int) std::floor (seconds * rate) + 1);
}

juce::int64 FlatTops::count() const
{
    juce::int64 total = 0;
    for (auto it = runsByLength.lower_bound (shortestRun()); it != runsByLength.end(); ++it)
        total += it->second;
    return total;
}
