/*
 * Feeds the processor input and calls outside normal use and checks that its output and published
 * meter values stay usable. Each test builds its own processor, usually turns several stages on,
 * pushes seeded noise through processBlock in place and then inspects the buffer, the atomics or
 * the parameters. One test also runs a separate StereoChain next to the processor, so that
 * protection against bad values can be shown not to alter finite audio.
 */
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace testing_helpers;

namespace
{
    // Moves five settings off their defaults so that a bad value has to travel through the stages
    // they control, not a neutral path. Call it after construction; the tests do so both before
    // and after prepareToPlay.
    void everyStageOn (TamskZunbelProcessor& processor)
    {
        setParameter (processor.apvts, ParamIDs::dc, 1.0f);
        setParameter (processor.apvts, ParamIDs::bassMono, 1.0f);
        setParameter (processor.apvts, ParamIDs::width, 150.0f);
        setParameter (processor.apvts, ParamIDs::pan, 30.0f);
        setParameter (processor.apvts, ParamIDs::gain, -4.0f);
    }

    // Stops at the first NaN or infinity. A buffer with no channels or no samples counts as
    // finite, because the loops never run.
    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }
}

TEST (HostileInput, OneNonFiniteSampleDoesNotPoisonLaterBlocks)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        // A fresh processor for each bad value keeps what one leaves behind from affecting the
        // next.
        TamskZunbelProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        everyStageOn (processor);
        juce::MidiBuffer midi;

        auto poisoned = noise (2, 256, 1);
        poisoned.setSample (0, 100, bad);
        // The output of this block is deliberately not checked. Only the 20 blocks after it must
        // be finite, which shows that no stage keeps the bad sample in its memory.
        processor.processBlock (poisoned, midi);

        for (int block = 0; block < 20; ++block)
        {
            // Seeds start at 2, so none of these blocks repeats the poisoned one, which used seed
            // 1.
            auto next = noise (2, 256, (unsigned) block + 2);
            processor.processBlock (next, midi);
            ASSERT_TRUE (allFinite (next)) << bad << " block " << block;
            EXPECT_TRUE (std::isfinite (processor.correlation.load()));
            EXPECT_GE (processor.correlation.load(), -1.0f);
            EXPECT_LE (processor.correlation.load(), 1.0f);
            EXPECT_TRUE (std::isfinite (processor.peakLeftDb.load()));
        }
    }
}

TEST (HostileInput, FiniteInputKeepsTheExactChainBehaviour)
{
    // Loud but finite: nothing is reset, so the processor matches a chain run without any checks.
    TamskZunbelProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    everyStageOn (processor);
    // 1e30 fits a float, whose limit is about 3.4e38, but its square does not, so this level
    // strains any squaring while the input stays finite.
    auto buffer = noise (2, 4096, 8, 1.0e30f);
    StereoChain reference;
    reference.prepare (44100.0);
    const auto params = chainSettings (processor.apvts);
    auto expected = buffer;
    processInBlocks (processor, buffer, 512);
    // The reference gets the same 512-sample pieces, eight in all, with one settings snapshot, so
    // the results can be compared for exact equality.
    for (int start = 0; start < 4096; start += 512)
        reference.process (expected.getWritePointer (0, start), expected.getWritePointer (1, start), 512, params);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << "channel " << c << " sample " << i;
}

TEST (HostileInput, HostValuesOutsideTheirRanges)
{
    TamskZunbelProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        for (float normalised : { -5.0f, 7.0f, std::numeric_limits<float>::infinity(), -0.0f })
        {
            // Calls setValue directly with values outside 0 to 1. Whatever is stored must still
            // read back, in real units, inside the parameter's own range.
            parameter->setValue (normalised);
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const float real = realValue (processor.apvts, ranged->getParameterID());
            EXPECT_GE (real, ranged->getNormalisableRange().start) << ranged->getParameterID();
            EXPECT_LE (real, ranged->getNormalisableRange().end) << ranged->getParameterID();
        }
    }
}

TEST (HostileInput, OddSampleRatesBlockSizesAndCallOrders)
{
    for (double rate : { 0.0, -44100.0, std::nan (""), 768000.0, std::numeric_limits<double>::infinity() })
    {
        TamskZunbelProcessor processor;
        everyStageOn (processor);
        juce::MidiBuffer midi;

        // Processing before any prepare runs at the initial rate.
        auto early = noise (2, 64, 3);
        processor.processBlock (early, midi);
        EXPECT_TRUE (allFinite (early));

        // Release and prepare each run twice in a row, so neither may depend on strict pairing
        // with the other.
        processor.releaseResources();
        processor.releaseResources();
        processor.prepareToPlay (rate, 32);
        processor.prepareToPlay (rate, 32);

        // Bigger than the announced maximum block size.
        auto big = noise (2, 8192, 4);
        processor.processBlock (big, midi);
        EXPECT_TRUE (allFinite (big)) << rate;
        EXPECT_TRUE (std::isfinite (processor.correlation.load())) << rate;
    }
}

TEST (HostileInput, SilenceAfterALoudSignalLeavesNoSubnormalOutput)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    everyStageOn (processor);
    juce::MidiBuffer midi;
    auto loud = noise (2, 48000, 5, 1.0f);
    processInBlocks (processor, loud, 512);

    // Twenty seconds of silence give the stages that hold memory time to decay. A decaying value
    // can pass through the subnormal range on its way to zero, so every sample is tested; exact
    // zeros pass.
    juce::AudioBuffer<float> tail (2, 48000 * 20);
    tail.clear();
    processInBlocks (processor, tail, 512);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < tail.getNumSamples(); ++i)
            ASSERT_NE (std::fpclassify (tail.getSample (c, i)), FP_SUBNORMAL) << c << " " << i;
}

TEST (HostileInput, BusLayoutsAndBuffersOfOtherWidths)
{
    TamskZunbelProcessor processor;
    using Set = juce::AudioChannelSet;
    // The same set is used for input and output, so each layout is refused for its width and not
    // for a mismatch between the two sides.
    for (const auto& set : { Set::disabled(), Set::mono(), Set::create7point1() })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        EXPECT_FALSE (processor.checkBusesLayoutSupported (layout)) << set.size();
    }

    processor.prepareToPlay (48000.0, 128);
    setParameter (processor.apvts, ParamIDs::gain, -6.0f);
    juce::MidiBuffer midi;
    // With 0 channels there is nothing to compare; the call just has to return. With 1, the
    // channel must come back untouched despite the -6 dB gain. With 8, the first two may change
    // and channels 2 to 7 must equal the input.
    for (int channels : { 0, 1, 8 })
    {
        auto buffer = noise (channels, 128, 6);
        const auto input = buffer;
        processor.processBlock (buffer, midi);
        EXPECT_TRUE (allFinite (buffer)) << channels;
        for (int c = channels >= 2 ? 2 : 0; c < channels; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << channels << " channels, channel " << c;
    }
}
