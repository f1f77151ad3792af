// What zunbel check --fix writes: a file of the input's kind (format, bit depth, sample rate and
// metadata) wherever the format can be written, and says what it writes instead where it cannot;
// 16-bit samples rounded back exactly when the fix only turns signs over, dithered otherwise,
// and the same bytes on every run.

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "MixFixtures.h"

#include <cmath>

using namespace tool_testing;
using namespace check_testing;

namespace
{
    constexpr double rate = 44100.0;   // not the usual 48 kHz, to see that it is kept

    juce::AudioBuffer<float> invertedMix (unsigned seed)
    {
        auto audio = mix_fixtures::makeMix (3.0, seed, {});
        audio.applyGain (1, 0, audio.getNumSamples(), -1.0f);
        return audio;
    }

    std::unique_ptr<juce::AudioFormatReader> openReader (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
}

TEST (ToolCheckFix, WritesTheInputsKindOfFileOrSaysWhatItWritesInstead)
{
    struct Case
    {
        const char* input;
        int bits;               // as written; 64 for the tests' own 64-bit float WAV
        const char* output;
        int outputBits;
        bool floatingPoint;
        const char* writtenAs;   // nullptr when the kind is kept
    };
    const Case cases[] = {
        { "a16.wav", 16, "a16.wav", 16, false, nullptr },
        { "a24.wav", 24, "a24.wav", 24, false, nullptr },
        { "a32.wav", 32, "a32.wav", 32, true, nullptr },
        { "b16.aiff", 16, "b16.aiff", 16, false, nullptr },
        { "b24.aiff", 24, "b24.aiff", 24, false, nullptr },
        { "c16.flac", 16, "c16.flac", 16, false, nullptr },
        { "c24.flac", 24, "c24.flac", 24, false, nullptr },
        { "d64.wav", 64, "d64.wav", 32, true, "32-bit float WAV (the tool does not write 64-bit float WAV)" },
        { "e.ogg", 0, "e.wav", 32, true, "32-bit float WAV (the tool does not write Ogg-Vorbis)" },
    };

    TempFolder temp;
    temp["in"].createDirectory();
    unsigned seed = 50;
    for (const auto& c : cases)
    {
        const auto file = temp["in"].getChildFile (c.input);
        if (c.bits == 64)
            writeFloat64Wav (file, invertedMix (seed++), rate);
        else
            writeAudio (file, invertedMix (seed++), rate, c.bits);
    }

    juce::String output;
    const auto checks = checkJson ({ temp["in"].getFullPathName(), "--fix", temp["out"].getFullPathName(), "--fail-on", "none" }, 0, &output);
    ASSERT_EQ (checks.size(), std::size (cases)) << output;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        const auto& mended = checks.at (c.input)["mended"];
        EXPECT_TRUE ((bool) mended["proven"]) << mended["problems"].toString();
        if (c.writtenAs == nullptr)
            EXPECT_TRUE (mended["written_as"].isVoid()) << mended["written_as"].toString();
        else
            EXPECT_EQ (mended["written_as"].toString(), c.writtenAs);

        const auto reader = openReader (temp["out"].getChildFile (c.output));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, c.outputBits);
        EXPECT_EQ (reader->usesFloatingPointData, c.floatingPoint);
        EXPECT_EQ (reader->sampleRate, rate);
    }

    const auto text = runTool ({ "check", temp["in"].getChildFile ("d64.wav").getFullPathName(), "--fix", temp["again"].getFullPathName() });
    EXPECT_TRUE (text.output.contains ("; written as 32-bit float WAV (the tool does not write 64-bit float WAV)")) << text.output;
}

// A fix that only turns a channel over gives each 16-bit sample back exactly, turned over; one
// that changes levels is dithered rather than rounded (TPDF: an error of half a step RMS, where
// rounding alone leaves 0.29), from a fixed seed: the same bytes every run. The metadata stays.
TEST (ToolCheckFix, SixteenBitOutputIsExactOrDitheredTheSameEveryRunAndKeepsItsMetadata)
{
    TempFolder temp;
    temp["in"].createDirectory();

    const auto inverted = invertedMix (60);
    {
        juce::WavAudioFormat wav;
        juce::StringPairArray metadata;
        metadata.set (juce::WavAudioFormat::bwavDescription, "take 3, the keeper");
        const auto file = temp["in"].getChildFile ("inverted.wav");
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, metadata, 0));
        ASSERT_NE (writer, nullptr);
        writer->writeFromAudioSampleBuffer (inverted, 0, inverted.getNumSamples());
    }
    auto tilted = mix_fixtures::makeMix (3.0, 61, {});
    tilted.applyGain (0, 0, tilted.getNumSamples(), 0.5f);
    writeAudio (temp["in"].getChildFile ("tilted.wav"), tilted, rate, 16);

    for (const auto* folder : { "out", "again" })
        ASSERT_EQ (runTool ({ "check", temp["in"].getFullPathName(), "--fix", temp[folder].getFullPathName() }).exitCode, 5);

    for (const auto* name : { "inverted.wav", "tilted.wav" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (bytesOf (temp["out"].getChildFile (name)), bytesOf (temp["again"].getChildFile (name)));
    }

    // Turned over exactly: the input as stored, its right channel negated.
    auto expected = readAudio (temp["in"].getChildFile ("inverted.wav"));
    for (int i = 0; i < expected.getNumSamples(); ++i)
        expected.setSample (1, i, std::min (0.0f - expected.getSample (1, i), 32767.0f / 32768.0f));
    EXPECT_TRUE (sameSamples (readAudio (temp["out"].getChildFile ("inverted.wav")), expected));
    const auto reader = openReader (temp["out"].getChildFile ("inverted.wav"));
    EXPECT_EQ (reader->metadataValues[juce::WavAudioFormat::bwavDescription], "take 3, the keeper");

    // Levels changed: the louder right channel is scaled by the balance, and its error against
    // the exact result is dither's.
    const auto source = readAudio (temp["in"].getChildFile ("tilted.wav"));
    const auto mended = readAudio (temp["out"].getChildFile ("tilted.wav"));
    const auto settings = juce::JSON::parse (runTool ({ "check", "--json", temp["in"].getChildFile ("tilted.wav").getFullPathName() },
                                                      juce::ChildProcess::wantStdOut).output)["fix"];
    const auto pan = settings[0].toString().fromFirstOccurrenceOf ("pan=", false, false).getFloatValue();
    const auto exact = renderInProcess (source, rate, 512, { { 0, "pan", pan } });
    double squares = 0.0;
    for (int i = 0; i < exact.getNumSamples(); ++i)
        squares += std::pow ((mended.getSample (1, i) - exact.getSample (1, i)) * 32768.0, 2.0);
    const auto errorRms = std::sqrt (squares / exact.getNumSamples());
    EXPECT_NEAR (errorRms, 0.5, 0.05);
    EXPECT_FALSE (sameSamples (mended, exact));
}
