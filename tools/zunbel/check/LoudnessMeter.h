#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <optional>

// Loudness after ITU-R BS.1770 and EBU R 128, through the system's libebur128: integrated
// loudness, loudness range and each channel's true peak. One channel is measured as a mono file
// heard on two loudspeakers.
class LoudnessMeter
{
public:
    LoudnessMeter (int numChannels, double sampleRate, bool withRangeAndTruePeak);
    ~LoudnessMeter();
    LoudnessMeter (const LoudnessMeter&) = delete;
    LoudnessMeter& operator= (const LoudnessMeter&) = delete;

    void add (const juce::AudioBuffer<float>& audio, int numSamples);

    // Empty when everything was below the absolute gate (silence).
    std::optional<double> integrated() const;
    std::optional<double> range() const;
    double truePeak (int channel) const;         // linear
    double latestTruePeak (int channel) const;   // of the frames added last, linear

private:
    struct State;   // the library's measurement
    std::unique_ptr<State> state;
    int channels;
    juce::HeapBlock<float> interleaved;
    int capacity = 0;
};
