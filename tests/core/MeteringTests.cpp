/*
 * Checks the correlation and peak values that the processor publishes after each block, and the
 * running sums behind the correlation. The tests drive the processor with signals whose result is
 * known from arithmetic, such as identical, inverted or phase-shifted channels, then read the
 * atomics or the chain's sums. The sums carry over from block to block and are cleared by
 * prepareToPlay, so the order of preparing, setting parameters and processing matters. The last
 * test compares 400 random blocks, bit for bit, with a plain reference chain that runs in step
 * with the processor.
 */
#include "Metering.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "ReferenceChain.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

using namespace testing_helpers;

namespace
{
    // Runs the whole input through a new processor and returns the correlation left by its last
    // block. The input is taken by value because processing overwrites it, which lets a caller
    // reuse one signal for several settings.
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
    // Two seconds is more than six times the 300 ms averaging constant, so what remains of the
    // start-up phase is about e^-6.7, or 0.1 percent.
    const int twoSeconds = 96000;
    auto identical = noise (2, twoSeconds, 1);
    identical.copyFrom (1, 0, identical, 0, 0, twoSeconds);

    // Mono makes both channels the same and pan then only scales them, so the result must be +1
    // even though the input noise differs between channels.
    EXPECT_NEAR (settledCorrelation ([] (auto& s) { setParameter (s, ParamIDs::mono, 1.0f); setParameter (s, ParamIDs::pan, 40.0f); },
                                     noise (2, twoSeconds, 2)), 1.0f, 1e-6f);
    EXPECT_NEAR (settledCorrelation ([] (auto& s) { setParameter (s, ParamIDs::invertL, 1.0f); }, identical), -1.0f, 1e-6f);
    // Unrelated channels average out near zero but not exactly within a finite window, hence the
    // much wider tolerance.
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
    // Two sines of equal frequency one radian apart correlate at cos 1, about 0.54. Scaling left
    // by a and right by b multiplies both the cross term and the root of the two energies by ab,
    // so gain and pan cancel out.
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
            // This gives 13230 samples at 44100 Hz and 28800 at 96000 Hz. The first is not a
            // multiple of 64 or 4096, so a short final block is covered too.
            const int n = (int) std::round (rate * 0.3);
            juce::AudioBuffer<float> ones (2, n);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, n);
            processInBlocks (processor, ones, blockSize);
            // Reads the running sum itself, since the correlation of two equal channels would be 1
            // however far the averaging had got.
            results.push_back (processor.chain.sumLL);
        }
        EXPECT_NEAR (results[0], 1.0 - std::exp (-1.0), 1e-4) << rate;
        // Exact equality, not a tolerance: the sum has to advance by sample, so splitting the same
        // signal into blocks of 1, 64 or 4096 may not change even the last bit.
        EXPECT_EQ (results[0], results[1]);
        EXPECT_EQ (results[0], results[2]);
    }
}

TEST (Metering, PeakLevelsInDecibels)
{
    struct Case { float peak; float expectedDb; };
    // A peak of 1e-6 would be -120 dB, so it and zero both land on the -100 dB floor, while 2.0
    // shows that levels above full scale are not capped at 0 dB.
    for (auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f }, Case { 1e-6f, -100.0f },
                    Case { 0.0f, -100.0f }, Case { 2.0f, 6.0206f } })
    {
        TamskZunbelProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (0, 10, -c.peak);  // the magnitude counts, not the sign
        // The right peak sits on the last sample of the block, so a scan that stops early would
        // miss it.
        buffer.setSample (1, 63, c.peak * 0.5f);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_NEAR (processor.peakLeftDb.load(), c.expectedDb, 1e-3f) << c.peak;
        // Half the amplitude is 6.0206 dB less, unless the result falls to the floor, which 1e-5
        // marks. For a left peak of 2.0 the right is 1.0 and 6.0206 - 6.0206 = 0 dB; for 1e-6 it
        // is 5e-7, so -100 dB is expected.
        const float rightExpected = c.peak * 0.5f > 1e-5f ? c.expectedDb - 6.0206f : -100.0f;
        EXPECT_NEAR (processor.peakRightDb.load(), rightExpected, 1e-3f) << c.peak;
    }
}

TEST (Metering, SilenceReadsAsFullCorrelationAndFloorPeaks)
{
    TamskZunbelProcessor processor;
    // These are the values a reader sees before any block has run.
    EXPECT_EQ (processor.correlation.load(), 1.0f);
    EXPECT_EQ (processor.peakLeftDb.load(), -100.0f);
    EXPECT_EQ (processor.peakRightDb.load(), -100.0f);

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> silence (2, 256);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi);
    // All sums are zero here, so a plain ratio would be 0/0; the published value must be 1
    // instead.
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
    // The value has to be far from the initial +1, or the checks below could not tell a kept value
    // from a reset one.
    ASSERT_LT (before, -0.99f);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.correlation.load(), before);
    EXPECT_EQ (processor.peakLeftDb.load(), peakBefore);
    // Preparing clears the running sums even though the published correlation stays as it was.
    EXPECT_EQ (processor.chain.sumLR, 0.0);

    // The next block starts from cleared sums: one block of anti-phase gives -1 at once.
    auto block = noise (2, 64, 5);
    // Left invert is still on from before the second prepare, so two identical channels come out
    // in anti-phase. Even 64 samples give -1, because the ratio does not need the averages to have
    // settled.
    block.copyFrom (1, 0, block, 0, 0, 64);
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    EXPECT_NEAR (processor.correlation.load(), -1.0f, 1e-6f);
}

TEST (Metering, EveryBlockPublishesTheFrameworkPeaksAndTheCorrelationOfThePlainArithmetic)
{
    // Random settings and block sizes; among the inputs noise at any level, the same block again
    // (peaks that keep their exact value), silence, a level held at full scale, and blocks with a
    // NaN or an infinity. Every block's three values must be exactly what the framework's scan of
    // the output and the reference chain's sums give.
    std::mt19937 generator (17);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    // Each setting has a one in five chance of changing per block, so settings both persist across
    // blocks and change between them.
    const auto redraw = [&] { return unit (generator) < 0.2f; };

    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 700);
    ReferenceChain reference;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> input (2, 1);
    input.clear();
    bool nonFinite = false;

    // Comparing bits tells -0.0 from 0.0, which a float comparison would not. Copying with memcpy
    // avoids reading a float through a pointer of another type.
    const auto bitsOf = [] (float v) { std::uint32_t b; std::memcpy (&b, &v, sizeof (b)); return b; };

    for (int block = 0; block < 400; ++block)
    {
        auto& s = processor.apvts;
        if (redraw()) setParameter (s, ParamIDs::gain, std::round (unit (generator) * 48.0f - 24.0f));
        if (redraw()) setParameter (s, ParamIDs::pan, std::round (unit (generator) * 200.0f - 100.0f));
        if (redraw()) setParameter (s, ParamIDs::width, std::round (unit (generator) * 200.0f));
        if (redraw()) setParameter (s, ParamIDs::invertL, unit (generator) > 0.5f ? 1.0f : 0.0f);
        if (redraw()) setParameter (s, ParamIDs::swap, unit (generator) > 0.5f ? 1.0f : 0.0f);
        if (redraw()) setParameter (s, ParamIDs::mono, unit (generator) > 0.8f ? 1.0f : 0.0f);
        if (redraw()) setParameter (s, ParamIDs::bassMono, unit (generator) > 0.5f ? 1.0f : 0.0f);
        if (redraw()) setParameter (s, ParamIDs::dc, unit (generator) > 0.5f ? 1.0f : 0.0f);

        const float kind = unit (generator);
        // Lengths run from 1 to about 600, below the 700 announced to prepareToPlay.
        const int n = 1 + (int) (unit (generator) * 600.0f);
        // The kind splits into roughly 25 percent repeats, 10 silence, 10 full scale, 5 non-finite
        // and 50 noise. A repeat leaves nonFinite alone, since the repeated block may be the one
        // with the bad sample. If the very first block is a repeat, it is the single silent sample
        // set up above.
        if (kind < 0.25f)
        {
            // The same input block again.
        }
        else if (kind < 0.35f)
        {
            input.setSize (2, n);
            input.clear();
            nonFinite = false;
        }
        else if (kind < 0.45f)
        {
            // Held at full scale for much of the block.
            input = noise (2, n, (unsigned) block, 2.0f);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    input.setSample (c, i, juce::jlimit (-1.0f, 1.0f, input.getSample (c, i)));
            nonFinite = false;
        }
        else if (kind < 0.5f)
        {
            input = noise (2, n, (unsigned) block);
            const float bad = unit (generator) < 0.5f ? std::numeric_limits<float>::quiet_NaN()
                                                       : std::numeric_limits<float>::infinity();
            // The index stays between 0 and n - 1 for any length; a one-sample block gives 0.
            input.setSample (unit (generator) < 0.5f ? 0 : 1, (int) (unit (generator) * (float) (n - 1)), bad);
            nonFinite = true;
        }
        else
        {
            // The exponent runs from -5 to 1, so levels range from 1e-5 up to 10, spread evenly in
            // decibels.
            input = noise (2, n, (unsigned) block, std::pow (10.0f, unit (generator) * 6.0f - 5.0f));
            nonFinite = false;
        }

        juce::AudioBuffer<float> output (input), expected (input);
        processor.processBlock (output, midi);
        reference.process (expected.getWritePointer (0), expected.getWritePointer (1), expected.getNumSamples(), chainSettings (s));
        // Must follow process: the bad sample still shows in this block's expected output, but the
        // reference enters the next block, and the correlation check below, with non-finite
        // memories cleared.
        reference.clearNonFiniteMemories();

        // The same bits, except that a NaN matches any NaN (its sign and payload carry nothing).
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const float actual = output.getSample (c, i), wanted = expected.getSample (c, i);
                if (! (std::isnan (actual) && std::isnan (wanted)))
                    ASSERT_EQ (bitsOf (actual), bitsOf (wanted)) << "block " << block << " channel " << c << " sample " << i
                                                                 << (nonFinite ? " (a block with a NaN or infinity)" : "");
            }

        ASSERT_EQ (bitsOf (processor.correlation.load()), bitsOf (Metering::correlation (reference.sumLR, reference.sumLL, reference.sumRR)))
            << "block " << block;
        // The expected peaks are scanned from the processor's own output, so this checks the
        // metering separately from the audio.
        ASSERT_EQ (bitsOf (processor.peakLeftDb.load()), bitsOf (Metering::peakDb (output, 0))) << "block " << block;
        ASSERT_EQ (bitsOf (processor.peakRightDb.load()), bitsOf (Metering::peakDb (output, 1))) << "block " << block;
    }
}
