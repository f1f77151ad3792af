#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reading the input of a render (WAV, AIFF, FLAC, Ogg Vorbis or MP3) and writing its output
// (WAV, AIFF or FLAC).
namespace AudioFiles
{
    inline constexpr auto readableFormats = "WAV, AIFF, FLAC, Ogg Vorbis or MP3";

    // Fails with a clear message when the file is missing or no known format can read it.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);

    // The format for the output file's extension: 32-bit float for WAV, 24-bit for AIFF and FLAC.
    // Fails when the extension names no format this tool writes.
    juce::AudioFormat& formatFor (const juce::File& file);
    int bitDepthFor (const juce::AudioFormat& format);
}

// An output file that only appears under its name once it is complete: the audio goes to a
// temporary file beside it, which replaces the target on commit() and is deleted otherwise.
class OutputFile
{
public:
    OutputFile (const juce::File& target, double sampleRate, int numChannels);

    juce::AudioFormatWriter& writer() noexcept { return *audioWriter; }

    // Finishes the file and moves it into place; fails if that cannot be done.
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    juce::FileOutputStream* stream = nullptr;   // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> audioWriter;
};
