#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
    float settledCorrelation (const std::function<void (juce::AudioProcessorValueTreeState&)>& setUp,
                              juce::AudioBuffer<float> input)
    {
        TamskZunbelProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        setUp (processor.apvts);
        processInBlocks (processor, input, 512);
        return processor.correlation.load();
    }
}

TEST (Metering, CorrelationSettlesAtPlusOneMinusOneAndNearZero)
{
    const int twoSeconds = 96000;
    auto identical = noise (2, twoSeconds, 1);
    identical.copyFrom (1, 0, identical, 0, 0, twoSeconds);

    EXPECT_NEAR (settledCorrelation ([] (auto& s) { setParameter (s, ParamIDs::mono, 1.0f); setParameter (s, ParamIDs::pan, 40.0f); },
                                     noise (2, twoSeconds, 2)), 1.0f, 1e-6f);
    EXPECT_NEAR (settledCorrelation ([] (auto& s) { setParameter (s, ParamIDs::invertL, 1.0f); }, identical), -1.0f, 1e-6f);
    EXPECT_NEAR (settledCorrelation ([] (auto&) {}, noise (2, twoSeconds, 3)), 0.0f, 0.1f);
}

TEST (Metering, GainAndBalanceLeaveTheCorrelationOfASteadySignalAlone)
{
    const auto input = sines (96000, 48000.0, 440.0, 440.0, 0.5f, 1.0f);
    const float plain = settledCorrelation ([] (auto&) {}, input);
    const float scaled = settledCorrelation ([] (auto& s) {
        setParameter (s, ParamIDs::gain, -9.0f);
        setParameter (s, ParamIDs::pan, -60.0f);
    }, input);
    EXPECT_NEAR (plain, std::cos (1.0f), 0.01f);
    EXPECT_NEAR (scaled, plain, 1e-4f);
}

TEST (Metering, AveragingTimeConstantIs300msAtAnyRateAndBlockSize)
{
    // A constant full-scale signal from cleared sums: after 0.3 s the squared average has
    // covered 1 - 1/e of the way.
    for (double rate : { 44100.0, 96000.0 })
    {
        std::vector<double> results;
        for (int blockSize : { 1, 64, 4096 })
        {
            TamskZunbelProcessor processor;
            processor.prepareToPlay (rate, blockSize);
            const int n = (int) std::round (rate * 0.3);
            juce::AudioBuffer<float> ones (2, n);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, n);
            processInBlocks (processor, ones, blockSize);
            results.push_back (processor.chain.sumLL);
        }
        EXPECT_NEAR (results[0], 1.0 - std::exp (-1.0), 1e-4) << rate;
        EXPECT_EQ (results[0], results[1]);
        EXPECT_EQ (results[0], results[2]);
    }
}

TEST (Metering, PeakLevelsInDecibels)
{
    struct Case { float peak; float expectedDb; };
    for (auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f }, Case { 1e-6f, -100.0f },
                    Case { 0.0f, -100.0f }, Case { 2.0f, 6.0206f } })
    {
        TamskZunbelProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (0, 10, -c.peak);  // the magnitude counts, not the sign
        buffer.setSample (1, 63, c.peak * 0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_NEAR (processor.peakLeftDb.load(), c.expectedDb, 1e-3f) << c.peak;
        const float rightExpected = c.peak * 0.5f > 1e-5f ? c.expectedDb - 6.0206f : -100.0f;
        EXPECT_NEAR (processor.peakRightDb.load(), rightExpected, 1e-3f) << c.peak;
    }
}

TEST (Metering, SilenceReadsAsFullCorrelationAndFloorPeaks)
{
    TamskZunbelProcessor processor;
    EXPECT_EQ (processor.correlation.load(), 1.0f);
    EXPECT_EQ (processor.peakLeftDb.load(), -100.0f);
    EXPECT_EQ (processor.peakRightDb.load(), -100.0f);

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    EXPECT_EQ (processor.correlation.load(), 1.0f);
    EXPECT_EQ (processor.peakLeftDb.load(), -100.0f);
}

TEST (Metering, PrepareKeepsPublishedValuesUntilTheNextBlock)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setParameter (processor.apvts, ParamIDs::invertL, 1.0f);
    auto identical = noise (2, 48000, 4);
    identical.copyFrom (1, 0, identical, 0, 0, 48000);
    processInBlocks (processor, identical, 512);
    const float before = processor.correlation.load();
    const float peakBefore = processor.peakLeftDb.load();
    ASSERT_LT (before, -0.99f);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.correlation.load(), before);
    EXPECT_EQ (processor.peakLeftDb.load(), peakBefore);
    EXPECT_EQ (processor.chain.sumLR, 0.0);

    // The next block starts from cleared sums: one block of anti-phase gives -1 at once.
    auto block = noise (2, 64, 5);
    block.copyFrom (1, 0, block, 0, 0, 64);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_NEAR (processor.correlation.load(), -1.0f, 1e-6f);
}
