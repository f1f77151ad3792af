// Where an automated change lands: on the sample its time falls on (time × sample rate, rounded
// to the nearest sample), whatever the block size; a time past the end of the file is refused.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

using namespace tool_testing;

namespace
{
    constexpr double rate = 48000.0;
    constexpr int length = 24000;   // half a second
    constexpr float left = 0.5f, right = 0.25f;

    // The time as typed, for a (possibly fractional) sample position.
    juce::String timeOf (double sample)
    {
        return juce::String (sample / rate, 12);
    }

    struct Landing
    {
        const char* name;
        double typedSample;      // the time typed is this position / rate
        juce::int64 expected;    // the sample it falls on; for a boundary, in blocks (see below)
        bool onABoundary = false;
    };

    const Landing landings[] = {
        { "AtTheStart", 0.0, 0 },
        { "InsideABlockRoundedUp", 100.8, 101 },
        { "InsideABlockRoundedDown", 400.4, 400 },
        { "OnTheFifthBoundary", 0.0, 5, true },
        { "OnTheLastSample", length - 1, length - 1 },
        { "RoundedToTheLastSample", length - 1.4, length - 1 },
    };

    class AutomationLanding : public ::testing::TestWithParam<int> {};

    // Renders the constant input with the left channel's polarity switched at that time.
    juce::AudioBuffer<float> renderWithFlipAt (const juce::String& time, int blockSize, const TempFolder& temp)
    {
        const auto run = runTool ({ "render", temp["in.wav"].getFullPathName(), temp["out.wav"].getFullPathName(), "--force",
                                    "--block", juce::String (blockSize), "--automate", "invertL=on@" + time });
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return readAudio (temp["out.wav"]);
    }

    void writeConstantInput (const TempFolder& temp)
    {
        juce::AudioBuffer<float> constant (2, length);
        juce::FloatVectorOperations::fill (constant.getWritePointer (0), left, length);
        juce::FloatVectorOperations::fill (constant.getWritePointer (1), right, length);
        writeAudio (temp["in.wav"], constant, rate);
    }
}

TEST_P (AutomationLanding, TheChangeStartsOnTheSampleItsTimeFallsOn)
{
    const int blockSize = GetParam();
    TempFolder temp;
    writeConstantInput (temp);

    for (const auto& landing : landings)
    {
        const auto expected = landing.onABoundary ? landing.expected * blockSize : landing.expected;
        const auto time = timeOf (landing.onABoundary ? (double) expected : landing.typedSample);
        SCOPED_TRACE (juce::String (landing.name) + " (" + time + " s, sample " + juce::String (expected) + ")");
        ASSERT_LT (expected, length);

        const auto output = renderWithFlipAt (time, blockSize, temp);
        ASSERT_EQ (output.getNumSamples(), length);

        juce::int64 firstFlipped = -1;
        for (int i = 0; i < length && firstFlipped < 0; ++i)
            if (output.getSample (0, i) < 0.0f)
                firstFlipped = i;
        EXPECT_EQ (firstFlipped, expected);

        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (output.getSample (0, i), i < expected ? left : -left) << "sample " << i;
            ASSERT_EQ (output.getSample (1, i), right) << "sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Tool, AutomationLanding, ::testing::Values (1, 64, 512, 1000, 4096),
                          [] (const auto& testCase) { return "Block" + std::to_string (testCase.param); });

TEST (ToolAutomation, ATimeThatFallsOnOrPastTheEndIsRefused)
{
    TempFolder temp;
    writeConstantInput (temp);
    const auto before = temp.snapshot();

    // Half a second is sample 24000, one past the last; so is a time that rounds to it.
    for (const auto& time : { timeOf (length), timeOf (length - 0.4), juce::String ("60") })
    {
        SCOPED_TRACE (time);
        const auto run = runTool ({ "render", temp["in.wav"].getFullPathName(), temp["out.wav"].getFullPathName(),
                                    "--automate", "invertL=on@" + time },
                                  juce::ChildProcess::wantStdErr);
        EXPECT_EQ (run.exitCode, 2) << run.output;
        EXPECT_TRUE (run.output.startsWith ("zunbel: the change of invertL at ")) << run.output;
        EXPECT_TRUE (run.output.contains ("falls after the end of in.wav, whose last sample is at 0.499979 s")) << run.output;
        EXPECT_TRUE (temp.snapshot() == before) << "a file was written";
    }
}
