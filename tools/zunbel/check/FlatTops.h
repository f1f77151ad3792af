#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

#include <map>
#include <vector>

// Clipping as the samples show it, at whatever level the file was turned to afterwards: flat
// tops, runs of equal samples at the channel's own peak that the waveform rises into and falls
// away from on the same side (the two samples before and the two after the run have the run's
// sign). A square wave's flat tops are entered and left by a jump from the other side and do not
// count.
//
// A run must also be longer than the crest of any wave of the file's lowest frequencies stays
// within one step of its top: in a quiet or low-resolution file, a 20 Hz crest spans several
// equal samples by itself. That length grows with the step (one 16- or 24-bit step, or the
// float's precision at the peak) and shrinks with the peak; three samples at least.
class FlatTops
{
public:
    // stepSize: the file's quantisation step (2^-15 for 16 bits), or 0 for floating-point files.
    FlatTops (double sampleRate, double stepSize);

    void add (float sample)
    {
        // Most samples lie below the top with no run going on or waiting: nothing to follow.
        if (std::abs (sample) < top && running.length == 0 && waitingCount == 0)
        {
            before[1] = before[0];
            before[0] = sample;
            ++position;
            return;
        }
        follow (sample);
    }

    // Once every sample is in.
    int shortestRun() const;      // the length a run needs to count
    juce::int64 count() const;    // the flat tops at the peak
    float peak() const noexcept { return top; }

    // Also keeps where they lie, by stretches of this many frames (for a picture of the file).
    void trackStretches (juce::int64 framesPerStretch, int stretches);
    bool hasFlatTopIn (int stretch) const;

    static constexpr double lowestHz = 20.0;

private:
    struct Run
    {
        int sign = 0;
        juce::int64 start = 0, length = 0;
        bool sidesAgree = true;
        int samplesAfter = 0;
    };

    void follow (float sample);
    void finishRun() noexcept;
    void record (const Run& run);

    double rate, step;
    float top = 0.0f;
    float before[2] {};              // the last two samples, the latest first
    Run running;                     // the run at the top now going on, if its length is above 0
    Run waiting[2];                  // ended runs waiting for the two samples after them
    int waitingCount = 0;
    juce::int64 position = 0;
    std::map<juce::int64, juce::int64> runsByLength;   // of the runs at the present top
    juce::int64 framesPerStretch = 0;
    std::vector<juce::int64> longestByStretch;          // of the runs at the present top
};
