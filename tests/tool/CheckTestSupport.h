#pragma once

#include "ToolTestSupport.h"

#include <array>
#include <map>

// Running `zunbel check` and reading what it says, for the check's tests.
namespace check_testing
{
    // The tool's JSON lines (check --json and these arguments), by file name; the exit code is
    // expected to be this.
    std::map<juce::String, juce::var> checkJson (const juce::StringArray& arguments, int expectedExit,
                                                 juce::String* output = nullptr);

    juce::StringArray findingIds (const juce::var& findings);
    const juce::var& findingNamed (const juce::var& object, const juce::String& id);

    // Each channel's mean square summed, in the octave bands of 31.5 Hz to 16 kHz, through
    // fourth-order band-pass filters: a measurement of the tests' own, apart from the tool's.
    using Bands = std::array<double, 10>;
    Bands octaveBands (const juce::AudioBuffer<float>& audio, double sampleRate);
    extern const char* const bandNames[10];

    // A WAV file of 64-bit floating-point samples, which the framework does not write.
    void writeFloat64Wav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
}
