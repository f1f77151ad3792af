#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <complex>
#include <vector>

// Each channel's mean square in the ten octave bands from 31.5 Hz to 16 kHz, from Hann-windowed
// spectra of consecutive frames of 8192 samples: what `check --fix` compares before and after a
// fix, so that a fix that takes energy out of a band is caught. Both channels go through one
// complex transform (left as the real part, right as the imaginary part).
// An offset belongs to no band: each frame's mean is taken out before it is windowed, and the
// first tenth of a second, where the plug-in's DC filter settles after taking an offset out, is
// left out. A last frame the file does not fill is left out too (unless the file fills none),
// its silence would otherwise cut whatever offset or bass it holds into every band.
class OctaveBands
{
public:
    static constexpr int numBands = 10;
    using Levels = std::array<double, numBands>;

    // The band's nominal centre (31.5, 63, 125 ... 16000 Hz); its edges lie half an octave either
    // side of 1000 Hz times a power of two.
    static double nominalHz (int band);
    static juce::String name (int band);   // "31.5 Hz", "1 kHz"

    explicit OctaveBands (double sampleRate);

    // The first one or two channels of the block.
    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    // Mean squares a band, each channel; bands above half the sample rate stay at zero.
    struct Result
    {
        Levels channel[2] {};
        double total (int band) const { return channel[0][(size_t) band] + channel[1][(size_t) band]; }
    };
    Result finish();

private:
    static constexpr int frameSize = 8192;

    void analyseFrame();

    std::vector<int> bandOfBin;          // -1 outside every band
    std::vector<double> window;
    std::vector<std::complex<double>> frame, twiddles;
    std::vector<int> reversed;
    int fill = 0;
    juce::int64 frames = 0, skip = 0;
    Levels sums[2] {};
};
