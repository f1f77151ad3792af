#pragma once

#include "platform/Interruption.h"
#include "shared/Quantiser.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// Reading the input of a render (WAV, AIFF, FLAC, Ogg Vorbis or MP3) and writing its output
// (WAV, AIFF or FLAC).
namespace AudioFiles
{
    inline constexpr auto readableFormats = "WAV, AIFF, FLAC, Ogg Vorbis or MP3";

    // Fails with a clear message when the file is missing or no known format can read it.
    // 64-bit floating-point WAV, which the framework does not read, is read by the tool's own reader.
    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file);

    // The format for the output file's extension: 32-bit float for WAV, 24-bit for AIFF and FLAC.
    // Fails when the extension names no format this tool writes.
    juce::AudioFormat& formatFor (const juce::File& file);
    int bitDepthFor (const juce::AudioFormat& format);

    // How an output file stores its samples. Integer samples are rounded to the nearest step, or
    // dithered (Quantiser.h).
    struct OutputKind
    {
        int bitsPerSample = 0;   // 0: the format's usual, as bitDepthFor() says
        bool dither = false;
        juce::StringPairArray metadata;   // what the framework writes of it (WAV and AIFF chunks)
    };

    // The kind of file that keeps the input's: its bit depth where the output's format writes it
    // (32-bit float for WAV inputs of 32-bit integer or 64-bit float samples, and for Ogg Vorbis
    // and MP3; 24 bits for AIFF and FLAC beyond their 24), and its metadata. 'change' is left
    // saying what is written instead of the input's kind, or empty when nothing changes.
    OutputKind keeping (const juce::AudioFormatReader& input, const juce::File& output, juce::String& change);

    // "16-bit WAV", "32-bit float WAV", "24-bit FLAC".
    juce::String describeKind (const juce::AudioFormat& format, int bitsPerSample, bool floatingPoint);

    // The extensions of the files a folder given as input contributes.
    inline constexpr auto readableExtensions = ".wav;.wave;.aif;.aiff;.flac;.ogg;.mp3";

    // The same file under either name, links followed.
    bool sameFile (const juce::File& a, const juce::File& b);
}

// An output file that only appears under its name once it is complete: the audio goes to a
// temporary file beside it, which replaces the target on commit() and is deleted otherwise,
// an interruption of the tool included.
class OutputFile
{
public:
    OutputFile (const juce::File& target, double sampleRate, int numChannels, const AudioFiles::OutputKind& kind = {});

    // Says whether the samples were taken; problem() then tells why not.
    bool write (const juce::AudioBuffer<float>& audio, int numSamples);
    juce::String problem() const;

    // Finishes the file and moves it into place; fails if that cannot be done.
    void commit();

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::optional<PendingFile> pending;          // deletes the temporary file before 'temporary' would
    juce::FileOutputStream* stream = nullptr;   // owned by the writer
    std::unique_ptr<juce::AudioFormatWriter> audioWriter;
    std::optional<Quantiser> quantiser;           // for integer samples
    std::vector<std::vector<int>> integers;
};
