/*
 * Drives the whole processor through the calls a host makes and checks what comes back: fixed
 * answers, accepted bus layouts, output samples, meters and memory use. Audio tests call
 * prepareToPlay first, set parameters through apvts in real units, then run processBlock directly
 * or by way of processInBlocks. Sample comparisons are exact, with no tolerance, so even a
 * reordered float operation in the chain can fail them. The meters and the chain's state are read
 * straight from the processor's public members, which have to stay reachable from here.
 */
#include "AllocationGuard.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <gtest/gtest.h>

using namespace testing_helpers;

TEST (Processor, IdentityAndFixedAnswers)
{
    TamskZunbelProcessor processor;
    EXPECT_EQ (processor.getName(), "Kestrune Zunbel");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabled());
}

TEST (Processor, OneNamedProgramWhateverTheIndex)
{
    TamskZunbelProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // With a single program 0 is the one index in range; the rest lie just past the end, below
    // zero and far out. All four must be accepted without selecting or renaming anything.
    for (int index : { 0, 1, -1, 1000 })
    {
        processor.setCurrentProgram (index);
        processor.changeProgramName (index, "renamed");
        EXPECT_EQ (processor.getProgramName (index), "Default");
        EXPECT_EQ (processor.getCurrentProgram(), 0);
    }
}

TEST (Processor, OnlyStereoInAndOutIsAccepted)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in; Set out; bool accepted; };
    TamskZunbelProcessor processor;
    // Equal channel counts on both sides are not enough, as the mono pair and the 5.1 pair show. A
    // disabled side is refused as well, so the input cannot be switched off.
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true },
                           Case { Set::mono(), Set::stereo(), false },
                           Case { Set::stereo(), Set::mono(), false },
                           Case { Set::mono(), Set::mono(), false },
                           Case { Set::disabled(), Set::stereo(), false },
                           Case { Set::stereo(), Set::disabled(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted) << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // No bus in either direction: the check has to answer false without relying on a first bus
    // being there.
    juce::AudioProcessor::BusesLayout noBuses;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noBuses));
}

TEST (Processor, DefaultsPassAudioThroughUnchanged)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (44100.0, 300);
    const auto input = noise (2, 3000, 9);
    auto buffer = input;
    // 3000 samples in blocks of 300 make ten blocks, so a change that builds up from block to
    // block would show as well as one in the first block.
    processInBlocks (processor, buffer, 300);
    // ASSERT ends the test at the first differing sample; EXPECT could report up to 6000 failures
    // for a single cause.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
}

TEST (Processor, ProcessesExactlyWhatTheChainComputesFromTheParameters)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (96000.0, 128);
    // These values all differ from the defaults, so a parameter that did not reach the chain would
    // make the output depart from the reference.
    setParameter (processor.apvts, ParamIDs::gain, -3.5f);
    setParameter (processor.apvts, ParamIDs::pan, 30.0f);
    setParameter (processor.apvts, ParamIDs::width, 150.0f);
    setParameter (processor.apvts, ParamIDs::bassMono, 1.0f);
    setParameter (processor.apvts, ParamIDs::bassHz, 90.0f);
    setParameter (processor.apvts, ParamIDs::dc, 1.0f);
    setParameter (processor.apvts, ParamIDs::invertR, 1.0f);

    // The reference is a bare chain with its parameters filled in by hand. That makes this a test
    // of how the processor translates its parameters, not of the chain's own maths.
    StereoChain reference;
    reference.prepare (96000.0);
    StereoChainParams params;
    params.gainDb = -3.5f;
    // Pan and width are percentages in the parameters and fractions in the chain: 30 becomes 0.3
    // and 150 becomes 1.5. The multiplication by 0.01f matters, because dividing by 100 can round
    // differently and the outputs are compared exactly.
    params.pan = 30.0f * 0.01f;
    params.width = 150.0f * 0.01f;
    params.bassMono = params.dc = params.invertR = true;
    params.bassHz = 90.0f;

    auto buffer = noise (2, 1280, 10);
    auto expected = buffer;
    processInBlocks (processor, buffer, 128);
    // The reference gets the same ten blocks of 128 and carries its state from one to the next, as
    // the processor's chain does. Other block sizes would no longer be a like-for-like comparison.
    for (int start = 0; start < 1280; start += 128)
        reference.process (expected.getWritePointer (0, start), expected.getWritePointer (1, start), 128, params);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 1280; ++i)
            ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << c << " " << i;
}

TEST (Processor, BuffersItCannotProcessComeBackUntouchedAndKeepTheMeters)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    setParameter (processor.apvts, ParamIDs::gain, -12.0f);
    setParameter (processor.apvts, ParamIDs::invertL, 1.0f);
    auto loud = noise (2, 64, 12);
    juce::MidiBuffer midi;
    processor.processBlock (loud, midi);
    // Taken after one normal block, so the values compared at the end come from real audio. The
    // chain is copied, which keeps the later calls from changing the snapshot.
    const float corr = processor.correlation, left = processor.peakLeftDb, right = processor.peakRightDb;
    const auto chainBefore = processor.chain;

    // One channel is too few for a stereo chain. With -12 dB and an inverted left side set,
    // applying the settings to it would visibly change the samples.
    auto oneChannel = noise (1, 64, 13);
    const auto oneChannelCopy = oneChannel;
    processor.processBlock (oneChannel, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (oneChannel.getSample (0, i), oneChannelCopy.getSample (0, i));

    // Two channels but no samples: there is nothing to measure, so the last meter readings must
    // stay.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);

    EXPECT_EQ (processor.correlation.load(), corr);
    EXPECT_EQ (processor.peakLeftDb.load(), left);
    EXPECT_EQ (processor.peakRightDb.load(), right);
    EXPECT_EQ (processor.chain.smoothedGain, chainBefore.smoothedGain);
    EXPECT_EQ (processor.chain.sumLR, chainBefore.sumLR);
}

TEST (Processor, ChannelsBeyondTheFirstTwoAreNotTouched)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    setParameter (processor.apvts, ParamIDs::gain, 6.0f);
    auto buffer = noise (4, 64, 14);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));
    // Proves that the gain did run on the first channel. Without this line the test would also
    // pass if buffers with four channels were skipped altogether.
    EXPECT_NE (buffer.getSample (0, 5), input.getSample (0, 5));
}

TEST (Processor, PrepareWithAnUnusableRateRunsAt44100AndKeepsParameters)
{
    TamskZunbelProcessor processor;
    setParameter (processor.apvts, ParamIDs::width, 42.0f);
    // 1000 Hz itself is refused, so the lowest usable rate lies above it. NaN compares false with
    // everything, so a check written as "rate <= 1000" would let it through.
    for (double rate : { 500.0, 1000.0, std::nan ("") })
    {
        processor.prepareToPlay (rate, 512);
        EXPECT_EQ (processor.chain.sampleRate, 44100.0) << rate;
    }
    // The fallback must not stick: the next usable rate takes effect, and releasing resources
    // leaves it in place.
    processor.prepareToPlay (88200.0, 512);
    EXPECT_EQ (processor.chain.sampleRate, 88200.0);
    processor.releaseResources();
    EXPECT_EQ (processor.chain.sampleRate, 88200.0);
    EXPECT_EQ (realValue (processor.apvts, ParamIDs::width), 42.0f);
}

TEST (Processor, ProcessBlockDoesNotAllocate)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 4096);
    setParameter (processor.apvts, ParamIDs::dc, 1.0f);
    setParameter (processor.apvts, ParamIDs::bassMono, 1.0f);
    setParameter (processor.apvts, ParamIDs::gain, 3.0f);
    auto buffer = noise (2, 4096, 15);
    juce::MidiBuffer midi;

    // Created after the buffers and parameter changes, which may allocate, so that the setup does
    // not count.
    AllocationGuard guard;
    for (int blockSize : { 1, 32, 512, 4096 })
    {
        // Refers to the existing samples instead of owning a copy, so building the block adds no
        // allocation of its own. The sizes go up to the 4096 announced in prepareToPlay.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, blockSize);
        processor.processBlock (block, midi);
    }
    EXPECT_EQ (guard.allocations(), 0);
}

TEST (Processor, InstancesAreIndependent)
{
    TamskZunbelProcessor a, b;
    a.prepareToPlay (48000.0, 256);
    b.prepareToPlay (48000.0, 256);
    setParameter (a.apvts, ParamIDs::mono, 1.0f);
    setParameter (a.apvts, ParamIDs::gain, -20.0f);

    auto bufferA = noise (2, 256, 16);
    auto bufferB = bufferA;
    const auto input = bufferA;
    juce::MidiBuffer midi;
    a.processBlock (bufferA, midi);
    b.processBlock (bufferB, midi);

    EXPECT_EQ (realValue (b.apvts, ParamIDs::mono), 0.0f);
    EXPECT_EQ (realValue (b.apvts, ParamIDs::gain), 0.0f);
    // b still has its defaults, which pass audio through unchanged.
    EXPECT_EQ (bufferB.getSample (0, 100), input.getSample (0, 100));
    EXPECT_NE (a.peakLeftDb.load(), b.peakLeftDb.load());
    // With mono on, both channels of a carry the same signal, whose correlation with itself is 1.
    // The two noise channels in b remain different and stay well below that.
    EXPECT_EQ (a.correlation.load(), 1.0f);
    EXPECT_LT (b.correlation.load(), 0.5f);
}
