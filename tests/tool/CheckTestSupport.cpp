/*
 * Runs the tool's check command and parses its JSON lines into objects by file name, for the tests
 * to query. findingNamed takes one of those objects whole, findingIds the findings array inside
 * it. The other helpers stand apart from the tool: octaveBands filters a buffer and measures its
 * energy, and writeFloat64Wav builds a WAV in memory before saving it.
 */
#include <gtest/gtest.h>

#include "CheckTestSupport.h"

#include <cmath>

namespace check_testing
{
    using namespace tool_testing;

    std::map<juce::String, juce::var> checkJson (const juce::StringArray& arguments, int expectedExit, juce::String* output)
    {
        auto words = juce::StringArray { "check", "--json" };
        words.addArray (arguments);
        // Standard output alone is asked for, so that messages on the error stream cannot land
        // among the JSON lines.
        const auto run = runTool (words, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (run.exitCode, expectedExit) << run.output;
        if (output != nullptr)
            *output = run.output;

        std::map<juce::String, juce::var> byName;
        for (const auto& line : juce::StringArray::fromLines (run.output.trim()))
        {
            const auto object = juce::JSON::parse (line);
            EXPECT_TRUE (object.isObject()) << line;
            // Keyed by the bare name, without its folder: of two inputs with the same name in
            // different folders, the later line replaces the earlier.
            byName[juce::File (object["file"].toString()).getFileName()] = object;
        }
        return byName;
    }

    juce::StringArray findingIds (const juce::var& findings)
    {
        juce::StringArray ids;
        // A value that is no array gives an empty list, the same as no findings.
        if (auto* list = findings.getArray())
            for (const auto& finding : *list)
                ids.add (finding["id"].toString());
        return ids;
    }

    const juce::var& findingNamed (const juce::var& object, const juce::String& id)
    {
        // Static because a reference to it is returned. A finding that matches is returned by
        // reference too, into the caller's object, which must outlive it.
        static const juce::var none;
        if (auto* list = object["findings"].getArray())
            for (const auto& finding : *list)
                if (finding["id"] == id)
                    return finding;
        return none;
    }

    const char* const bandNames[10] { "31.5 Hz", "63 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz" };

    Bands octaveBands (const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        Bands bands {};
        for (size_t band = 0; band < bands.size(); ++band)
        {
            const auto centre = 1000.0 * std::pow (2.0, (double) band - 5.0);
            // Skips a band whose upper edge reaches half the sample rate, leaving it 0: 16 kHz
            // reaches up to 22627 Hz, too high at 44.1 kHz (22050) but not at 48 kHz.
            if (centre * std::sqrt (2.0) >= sampleRate * 0.5)
                continue;
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            {
                // Two band-pass sections of an octave's width (Q = 1.41), in series.
                const auto w = juce::MathConstants<double>::twoPi * centre / sampleRate;
                const auto alpha = std::sin (w) / (2.0 * std::sqrt (2.0)), a0 = 1.0 + alpha;
                const double b0 = alpha / a0, b2 = -alpha / a0, a1 = -2.0 * std::cos (w) / a0, a2 = (1.0 - alpha) / a0;
                double x1[2] {}, x2[2] {}, y1[2] {}, y2[2] {};
                double sum = 0.0;
                for (int i = 0; i < audio.getNumSamples(); ++i)
                {
                    double x = audio.getSample (channel, i);
                    // Each section keeps its own history; the first one's output becomes the
                    // second one's input through x.
                    for (int section = 0; section < 2; ++section)
                    {
                        const auto y = b0 * x + b2 * x2[section] - a1 * y1[section] - a2 * y2[section];
                        x2[section] = x1[section];
                        x1[section] = x;
                        y2[section] = y1[section];
                        y1[section] = y;
                        x = y;
                    }
                    sum += x * x;
                }
                // Channels add up rather than average, so two equal channels give twice the figure
                // of one; the max keeps an empty buffer from dividing by zero.
                bands[band] += sum / std::max (1, audio.getNumSamples());
            }
        }
        return bands;
    }

    void writeFloat64Wav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        const auto channels = audio.getNumChannels();
        const auto dataBytes = (juce::uint32) (audio.getNumSamples() * channels * 8);
        juce::MemoryOutputStream out;
        out.write ("RIFF", 4);
        // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
        // data chunk's header make 36.
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVE", 4);
        out.write ("fmt ", 4);
        out.writeInt (16);
        out.writeShort (3);   // IEEE floating point
        out.writeShort ((short) channels);
        out.writeInt ((int) sampleRate);
        out.writeInt ((int) sampleRate * channels * 8);
        out.writeShort ((short) (channels * 8));
        out.writeShort (64);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < channels; ++channel)
                out.writeDouble ((double) audio.getSample (channel, i));
        // A failure here leaves only this function; the calling test goes on.
        ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
    }
}
