#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

// Mixes of our own making for the check's tests: a groove of kick, bass, a vocal-like line,
// hats, two strummed guitars and a stereo reverb, each stem made from a seed, so every run
// gives the same samples. Faults are put into a stem or the mix before it is written.
namespace mix_fixtures
{
    constexpr double rate = 48000.0;

    // Every stem already placed in the stereo image, at the length asked for.
    struct Stems
    {
        juce::AudioBuffer<float> kick, bass, vocal, hats, guitars, reverb;
    };

    // How loud each stem goes into the mix (linear), and how wide the guitars sit: 0 both in the
    // middle, 1 hard left and hard right.
    struct Balance
    {
        float kick = 0.7f, bass = 0.4f, vocal = 0.35f, hats = 0.12f, guitars = 0.25f, reverb = 0.3f;
        float guitarSpread = 0.6f;
    };

    Stems makeStems (double seconds, unsigned seed, float guitarSpread);

    // The stems summed with those levels, scaled so that its sample peak is 'peakDbfs'.
    juce::AudioBuffer<float> mix (const Stems& stems, const Balance& balance, double peakDbfs = -3.0);

    // A whole mix made in one go: stems from the seed, 'fault' applied to them, then mixed.
    juce::AudioBuffer<float> makeMix (double seconds, unsigned seed, const Balance& balance,
                                      const std::function<void (Stems&)>& fault = {}, double peakDbfs = -3.0);

    // The channel's part below 'hz', in phase with it (a second-order Butterworth low-pass run
    // forwards and backwards).
    juce::AudioBuffer<float> lowPart (const juce::AudioBuffer<float>& audio, int channel, double hz);

    // A synth playing a square wave of naive flat tops (the right channel a few samples late, as
    // a chorus would place it), or one whose edges are smoothed the way band-limited
    // oscillators smooth them, leaving the tops flat.
    juce::AudioBuffer<float> squareSynth (double seconds, double peakDbfs, bool smoothedEdges);
}
