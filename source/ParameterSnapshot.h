#pragma once

#include "StereoChainParams.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// The atomic values of the ten parameters, looked up by ID once when the processor is built,
// so each block reads them without a string lookup.
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState& state);

    // One atomic load per parameter, in layout order.
    StereoChainParams read() const noexcept;

private:
    const std::atomic<float>& gain;
    const std::atomic<float>& pan;
    const std::atomic<float>& width;
    const std::atomic<float>& invertL;
    const std::atomic<float>& invertR;
    const std::atomic<float>& swap;
    const std::atomic<float>& mono;
    const std::atomic<float>& bassMono;
    const std::atomic<float>& bassHz;
    const std::atomic<float>& dc;
};
