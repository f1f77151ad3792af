#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Where the samples of a WAV (RIFF or RF64) or AIFF file lie, read from its chunks, and how much
// of them the file really holds: what the framework's readers do not tell (they read a data
// chunk cut short as if the rest were silence).
struct SampleDataLayout
{
    juce::int64 dataStart = 0;       // byte offset of the first frame
    juce::int64 declaredBytes = 0;   // the sample data the header announces
    juce::int64 presentBytes = 0;    // what the file holds of it

    // From a WAV file's format chunk (zero for AIFF): 1 integer PCM, 3 floating point, after
    // resolving an extensible format's sub-format.
    int formatTag = 0;
    int numChannels = 0;
    int bitsPerSample = 0;
    double sampleRate = 0.0;

    int bytesPerFrame() const { return numChannels * bitsPerSample / 8; }
    bool isCutShort() const { return presentBytes < declaredBytes; }

    // Empty when the file is neither WAV nor AIFF, or its chunks cannot be followed to the data.
    static std::optional<SampleDataLayout> read (const juce::File& file);
};
