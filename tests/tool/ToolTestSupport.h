#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <string>
#include <vector>

// Running the built zunbel tool as a user would, on files the tests make themselves.
namespace tool_testing
{
    struct ToolRun
    {
        int exitCode = -1;      // -1 when the tool did not exit by itself
        juce::String output;
        int signal = 0;         // the signal that killed it
        bool timedOut = false;  // still running after a minute, and killed
    };

    // Words of the framework's kind as a command for child_run::run.
    std::vector<std::string> commandLine (const juce::StringArray& words);

    // Runs the tool with these arguments; 'streams' picks what is captured (stdout, stderr or both).
    // A tool that does not exit by itself (a crash, a sanitizer's abort, a hang) fails the test,
    // with the signal's name; a test that expects a signal runs the tool with child_run::run.
    ToolRun runTool (const juce::StringArray& arguments,
                     int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    // A fresh folder, deleted with everything in it at the end of the test.
    struct TempFolder
    {
        TempFolder();
        ~TempFolder();
        juce::File operator[] (const juce::String& name) const { return folder.getChildFile (name); }
        std::map<juce::String, std::string> snapshot() const;   // every file and its bytes

        juce::File folder;
    };

    // The format follows the extension; WAV is written as 32-bit float, AIFF and FLAC at 24 bits
    // (or at bitsPerSample, when given), Ogg Vorbis at the encoder's default quality and MP3 at
    // 192 kbit/s.
    void writeAudio (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 0);
    juce::AudioBuffer<float> readAudio (const juce::File& file);

    // Stereo noise with a DC offset on the left, so every stage of the chain has work to do.
    juce::AudioBuffer<float> testSignal (int numSamples, unsigned seed);

    // The processor built into this test, given the same audio in blocks; 'changes' are
    // (first sample, parameter ID, real value), applied on that sample: the block holding it is
    // processed in two parts, split there.
    struct Change
    {
        juce::int64 sample;
        juce::String id;
        float value;
    };
    juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                              const std::vector<Change>& changes);

    // "ID=VALUE" pairs as the --set options of a command line.
    juce::StringArray setOptions (const juce::StringArray& settings, const juce::String& option = "--set");

    // The number after 'label' in the tool's report, e.g. "final" or "minimum".
    float reportedNumber (const juce::String& report, const juce::String& label);

    // Sample-for-sample equality, reporting the first difference.
    ::testing::AssertionResult sameSamples (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected);
}
