// zunbel render against the processor built into this test: the same samples, block for block.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

using namespace tool_testing;

namespace
{
    // Renders the input with zunbel and with the processor built into this test.
    void expectRenderMatches (const juce::AudioBuffer<float>& input, double rate, int blockSize,
                              const juce::StringArray& options, const std::vector<Change>& expected)
    {
        TempFolder temp;
        writeAudio (temp["in.wav"], input, rate);

        auto arguments = juce::StringArray { "render", temp["in.wav"].getFullPathName(), temp["out.wav"].getFullPathName(),
                                             "--block", juce::String (blockSize) };
        arguments.addArray (options);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        EXPECT_TRUE (sameSamples (readAudio (temp["out.wav"]), renderInProcess (input, rate, blockSize, expected)));
    }

    struct SettingsCase
    {
        const char* name;
        juce::StringArray settings;        // as typed on the command line
        std::vector<Change> expected;      // the real values a host would end up with
        int blockSize;
    };

    const SettingsCase settingsCases[] = {
        { "Defaults",            {},                                  {},                                          512 },
        { "GainDown",            { "gain=-6" },                       { { 0, ParamIDs::gain, -6.0f } },            512 },
        { "GainWithUnitSnapped", { "gain=-6.04dB" },                  { { 0, ParamIDs::gain, -6.0f } },            256 },
        { "GainLimited",         { "gain=30" },                       { { 0, ParamIDs::gain, 24.0f } },            512 },
        { "PanLeftEnd",          { "pan=-100" },                      { { 0, ParamIDs::pan, -100.0f } },           512 },
        { "PanHalfRight",        { "pan=50" },                        { { 0, ParamIDs::pan, 50.0f } },             1000 },
        { "WidthZero",           { "width=0" },                       { { 0, ParamIDs::width, 0.0f } },            512 },
        { "WidthWide",           { "width=150%" },                    { { 0, ParamIDs::width, 150.0f } },          512 },
        { "WidthLimited",        { "width=500" },                     { { 0, ParamIDs::width, 200.0f } },          64 },
        { "InvertLeft",          { "invertL=on" },                    { { 0, ParamIDs::invertL, 1.0f } },          512 },
        { "InvertRightAsOne",    { "invertR=1" },                     { { 0, ParamIDs::invertR, 1.0f } },          512 },
        { "SwapAsTrue",          { "swap=true" },                     { { 0, ParamIDs::swap, 1.0f } },             512 },
        { "SwitchOffAgain",      { "swap=on", "swap=OFF" },           {},                                          512 },
        { "Mono",                { "mono=on", "bassMono=on" },        { { 0, ParamIDs::mono, 1.0f }, { 0, ParamIDs::bassMono, 1.0f } }, 512 },
        { "BassMono90Hz",        { "bassMono=on", "bassHz=90" },      { { 0, ParamIDs::bassMono, 1.0f }, { 0, ParamIDs::bassHz, 90.0f } }, 512 },
        { "BassMonoTopLimited",  { "bassMono=on", "bassHz=1000 Hz" }, { { 0, ParamIDs::bassMono, 1.0f }, { 0, ParamIDs::bassHz, 400.0f } }, 333 },
        { "BassHzBottomLimited", { "bassMono=on", "bassHz=10" },      { { 0, ParamIDs::bassMono, 1.0f }, { 0, ParamIDs::bassHz, 40.0f } }, 512 },
        { "DcFilter",            { "dc=on" },                         { { 0, ParamIDs::dc, 1.0f } },               4096 },
        { "Everything",          { "gain=3.5", "pan=-20", "width=80", "invertL=on", "swap=on", "bassMono=on", "bassHz=200", "dc=on" },
                                 { { 0, ParamIDs::gain, 3.5f }, { 0, ParamIDs::pan, -20.0f }, { 0, ParamIDs::width, 80.0f },
                                   { 0, ParamIDs::invertL, 1.0f }, { 0, ParamIDs::swap, 1.0f }, { 0, ParamIDs::bassMono, 1.0f },
                                   { 0, ParamIDs::bassHz, 200.0f }, { 0, ParamIDs::dc, 1.0f } }, 512 },
    };

    // Test names and failure messages show the case by its name.
    void PrintTo (const SettingsCase& c, std::ostream* os) { *os << c.name; }

    class RenderSettings : public ::testing::TestWithParam<SettingsCase> {};
}

TEST_P (RenderSettings, MatchesTheInProcessProcessorSampleForSample)
{
    const auto& c = GetParam();
    expectRenderMatches (testSignal (30000, 11), 44100.0, c.blockSize, setOptions (c.settings), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Tool, RenderSettings, ::testing::ValuesIn (settingsCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

namespace
{
    struct AutomationCase
    {
        const char* name;
        int blockSize;
        juce::StringArray automation;
        std::vector<Change> expected;   // on the sample each time falls on
    };

    // 48 kHz: 0.5 s is sample 24000, inside a 512-sample block (which the change splits) and on
    // a boundary of 1000-sample blocks.
    const AutomationCase automationCases[] = {
        { "InsideABlock", 512, { "gain=-12@0.5" }, { { 24000, ParamIDs::gain, -12.0f } } },
        { "OnABoundary", 1000, { "gain=-12@0.5" }, { { 24000, ParamIDs::gain, -12.0f } } },
        { "SeveralInAnyOrder", 512, { "mono=off@1.2", "mono=on@0.25", "width=180@0" },
          { { 0, ParamIDs::width, 180.0f }, { 12000, ParamIDs::mono, 1.0f }, { 57600, ParamIDs::mono, 0.0f } } },
        { "ThreeInOneBlock", 4096, { "invertL=on@0.1", "gain=6@0.10009", "bassMono=on@0.1" },
          { { 4800, ParamIDs::invertL, 1.0f }, { 4800, ParamIDs::bassMono, 1.0f }, { 4804, ParamIDs::gain, 6.0f } } },
    };

    // Test names and failure messages show the case by its name.
    void PrintTo (const AutomationCase& c, std::ostream* os) { *os << c.name; }

    class RenderAutomation : public ::testing::TestWithParam<AutomationCase> {};
}

TEST_P (RenderAutomation, ChangesOnTheSampleOfItsTime)
{
    const auto& c = GetParam();
    expectRenderMatches (testSignal (72000, 5), 48000.0, c.blockSize, setOptions (c.automation, "--automate"), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Tool, RenderAutomation, ::testing::ValuesIn (automationCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ToolRender, FormatsFollowTheExtensions)
{
    // The expected output comes from the input as the framework decodes it, so a lossy input
    // is held to the same exactness as the others: a float output must hold the processor's
    // samples, a 24-bit one each of them rounded to the nearest step, exactly.
    struct Case { const char* in; const char* out; double rate; const char* formatName; unsigned int bits; };
    const Case cases[] = {
        { "in.wav", "out.wav", 96000.0, "WAV file", 32 },
        { "in.flac", "out.aiff", 96000.0, "AIFF file", 24 },
        { "in.aif", "out.flac", 96000.0, "FLAC file", 24 },
        { "in.ogg", "out.wav", 48000.0, "WAV file", 32 },
        { "in.mp3", "out.flac", 44100.0, "FLAC file", 24 },
    };

    const auto input = testSignal (20000, 3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in + juce::String (" -> ") + c.out);
        const double rate = c.rate;
        TempFolder temp;
        writeAudio (temp[c.in], input, rate);
        const auto run = runTool ({ "render", temp[c.in].getFullPathName(), temp[c.out].getFullPathName(), "--set", "invertL=on" });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (temp[c.out]));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.formatName);
        EXPECT_EQ (reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->sampleRate, rate);
        EXPECT_EQ (reader->numChannels, 2u);

        auto expected = renderInProcess (readAudio (temp[c.in]), rate, 512, { { 0, ParamIDs::invertL, 1.0f } });
        if (c.bits == 24)
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < expected.getNumSamples(); ++i)
                {
                    const auto step = std::floor ((double) expected.getSample (channel, i) * 8388608.0 + 0.5);
                    expected.setSample (channel, i, (float) (juce::jlimit (-8388608.0, 8388607.0, step) / 8388608.0));
                }
        EXPECT_TRUE (sameSamples (readAudio (temp[c.out]), expected));
    }
}

TEST (ToolRender, OggVorbisAndMp3InputsGiveTheSoundTheyHold)
{
    // A tone of a different pitch and level in each channel, through the neutral plug-in: each
    // output channel keeps its own tone at its own level, within what the encoders lose.
    const double rate = 44100.0;
    juce::AudioBuffer<float> tones (2, 44100);
    for (int i = 0; i < tones.getNumSamples(); ++i)
    {
        tones.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));
        tones.setSample (1, i, 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));
    }

    for (const auto* name : { "tones.ogg", "tones.mp3" })
    {
        SCOPED_TRACE (name);
        TempFolder temp;
        writeAudio (temp[name], tones, rate);
        const auto run = runTool ({ "render", temp[name].getFullPathName(), temp["out.wav"].getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto output = readAudio (temp["out.wav"]);
        ASSERT_GE (output.getNumSamples(), tones.getNumSamples());
        // Leave out the encoders' first and last frames, where they fade in and out.
        const int start = 4096, length = tones.getNumSamples() - 2 * start;
        EXPECT_NEAR (output.getMagnitude (0, start, length), 0.5f, 0.03f);
        EXPECT_NEAR (output.getMagnitude (1, start, length), 0.25f, 0.02f);
        EXPECT_NEAR (output.getRMSLevel (0, start, length), 0.5f / std::sqrt (2.0f), 0.02f);
        EXPECT_NEAR (output.getRMSLevel (1, start, length), 0.25f / std::sqrt (2.0f), 0.01f);
    }
}

TEST (ToolRender, MonoToStereoSendsTheFileToBothChannels)
{
    TempFolder temp;
    const auto stereo = testSignal (10000, 9);
    juce::AudioBuffer<float> mono (1, stereo.getNumSamples());
    mono.copyFrom (0, 0, stereo, 0, 0, stereo.getNumSamples());
    writeAudio (temp["mono.wav"], mono, 48000.0);

    const auto run = runTool ({ "render", temp["mono.wav"].getFullPathName(), temp["out.wav"].getFullPathName(),
                                "--mono-to-stereo", "--set", "pan=50" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    juce::AudioBuffer<float> doubled (2, mono.getNumSamples());
    doubled.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    doubled.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    EXPECT_TRUE (sameSamples (readAudio (temp["out.wav"]), renderInProcess (doubled, 48000.0, 512, { { 0, ParamIDs::pan, 50.0f } })));
}

TEST (ToolRender, ReportsThePeaksAndThePublishedCorrelation)
{
    // The right channel starts equal to the left and turns into its negative half-way through:
    // the correlation published after the last block is near -1, and its minimum reaches -1.
    const double rate = 48000.0;
    const int length = 288000;   // six seconds: long enough for a progress bar on a terminal
    juce::AudioBuffer<float> input (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto tone = 0.5f * (float) std::sin (0.05 * i);
        input.setSample (0, i, tone);
        input.setSample (1, i, i < length / 2 ? 0.25f * tone : -tone);
    }

    TempFolder temp;
    writeAudio (temp["in.wav"], input, rate);
    const auto run = runTool ({ "render", temp["in.wav"].getFullPathName(), temp["out.wav"].getFullPathName(), "--set", "gain=-6" },
                              juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The processor built into this test publishes its meters after every block.
    TamskZunbelProcessor processor;
    testing_helpers::setParameter (processor.apvts, ParamIDs::gain, -6.0f);
    processor.prepareToPlay (rate, 512);
    auto audio = input;
    float lowest = 1.0f;
    juce::MidiBuffer midi;
    for (int start = 0; start < length; start += 512)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
        processor.processBlock (block, midi);
        lowest = std::min (lowest, processor.correlation.load());
    }

    EXPECT_NEAR (reportedNumber (run.output, "final"), processor.correlation.load(), 0.001f) << run.output;
    EXPECT_NEAR (reportedNumber (run.output, "minimum"), lowest, 0.001f) << run.output;
    EXPECT_LT (lowest, -0.99f);
    EXPECT_NEAR (reportedNumber (run.output, "L"), juce::Decibels::gainToDecibels (audio.getMagnitude (0, 0, length)), 0.01f);
    EXPECT_NEAR (reportedNumber (run.output, "R"), juce::Decibels::gainToDecibels (audio.getMagnitude (1, 0, length)), 0.01f);
    EXPECT_TRUE (run.output.contains ("x real time")) << run.output;
    EXPECT_FALSE (run.output.containsChar ('\r')) << "no progress bar when the output is not a terminal";
}
