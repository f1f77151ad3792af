#pragma once

#include "shared/SampleDataLayout.h"

#include <juce_audio_formats/juce_audio_formats.h>

// WAV files of 64-bit floating-point samples, which the framework does not read: the samples
// are handed on rounded to 32-bit float, the precision the tool works in.
namespace Float64Wav
{
    bool describes (const SampleDataLayout& layout);

    // A reader of the file laid out so; nullptr if it cannot be opened.
    std::unique_ptr<juce::AudioFormatReader> open (const juce::File& file, const SampleDataLayout& layout);
}
