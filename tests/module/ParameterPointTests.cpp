// Automation on the sample the host asks for: a VST3 host hands each block's parameter changes as
// points at sample offsets, and the built module must apply each one from its own sample. The
// module's output is compared, bit for bit, with the processor built into this test run over the
// same pieces of each block with the same values: a point starts a new piece unless it falls
// within 32 samples of the piece's start, where it takes effect at that start.

#include "HostParameterChanges.h"
#include "Lv2Plugin.h"
#include "ProcessorHelpers.h"
#include "ParamIDs.h"
#include "PiecewiseReference.h"
#include "TamskZunbelProcessor.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blocksPerCase = 3;   // no points, the case's points, no points: values carry on

    struct Point
    {
        juce::String id;
        int offset;
        float realValue;
    };

    struct PointCase
    {
        const char* name;
        int blockSize;
        std::vector<Point> points;   // in the middle block, each parameter's in the host's order
        int firstChange;             // the first sample of the run that the points change
        int preparedSize = 0;        // the longest block the host set up for (0: the block size)
    };

    using piecewise_reference::Change;

    std::vector<Change> normalised (const std::vector<Point>& points)
    {
        TamskZunbelProcessor processor;
        std::vector<Change> result;
        for (const auto& p : points)
            result.push_back ({ p.id, p.offset, processor.apvts.getParameter (p.id)->convertTo0to1 (p.realValue) });
        return result;
    }

    // The processor built into the test, run over the pieces the points make: no points, the
    // case's points, no points.
    juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, int blockSize,
                                              const std::vector<Change>& points, int preparedSize = 0)
    {
        const std::vector<piecewise_reference::Vst3Block> blocks { {}, { piecewise_reference::queuesOf (points), {} }, {} };
        return piecewise_reference::renderVst3 (input, sampleRate, blockSize, preparedSize > 0 ? preparedSize : blockSize, blocks);
    }

    // The module's parameter IDs by the processor's.
    std::map<juce::String, Vst::ParamID> moduleIds (vst3_host::Plugin& plugin)
    {
        std::map<juce::String, Vst::ParamID> ids;
        TamskZunbelProcessor processor;
        for (auto* parameter : processor.getParameters())
            ids[dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID()]
                = plugin.parameterTitled (parameter->getName (100));
        return ids;
    }

    juce::AudioBuffer<float> renderThroughModule (vst3_host::LoadedModule& module, const juce::AudioBuffer<float>& input,
                                                  int blockSize, const std::vector<Change>& points, int preparedSize = 0)
    {
        vst3_host::Plugin plugin (module, sampleRate, preparedSize > 0 ? preparedSize : blockSize);
        const auto ids = moduleIds (plugin);

        auto output = input;
        for (int block = 0; block < blocksPerCase; ++block)
        {
            vst3_host::HostParameterChanges changes;
            if (block == 1)
                for (const auto& p : points)
                    changes.add (ids.at (p.id), p.offset, p.value);
            plugin.process (output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize),
                            blockSize, &changes);
        }
        return output;
    }

    // The same through the LV2 plug-in: an LV2 host sends each change as a patch:Set message at
    // its frame, carrying the real value.
    juce::AudioBuffer<float> renderThroughLv2 (const juce::AudioBuffer<float>& input, int blockSize,
                                               const std::vector<Point>& points)
    {
        lv2_host::World world;
        lv2_host::Plugin plugin (world, sampleRate, blockSize);
        auto output = input;
        if (! plugin.isValid())
            return output;
        for (int block = 0; block < blocksPerCase; ++block)
        {
            if (block == 1)
                for (const auto& p : points)
                    plugin.setParameter (p.id, p.realValue, p.offset);
            plugin.run (output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize), blockSize);
        }
        return output;
    }

    // Noise with DC on the left, so the DC filter has work to do, over the case's three blocks.
    juce::AudioBuffer<float> inputFor (const PointCase& c)
    {
        auto input = testing_helpers::noise (2, c.blockSize * blocksPerCase, 11);
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.getWritePointer (0)[i] += 0.2f;
        return input;
    }

    const PointCase pointCases[] {
        { "OneSwitchMidBlock",         512,  { { ParamIDs::invertL, 0, 0.0f }, { ParamIDs::invertL, 200, 1.0f } }, 512 + 200 },
        { "SeveralParametersApart",    512,  { { ParamIDs::gain, 100, -6.0f }, { ParamIDs::width, 300, 0.0f },
                                               { ParamIDs::pan, 450, -50.0f } }, 512 + 100 },
        { "SwitchOnAndOffInOneBlock",  512,  { { ParamIDs::mono, 128, 1.0f }, { ParamIDs::mono, 320, 0.0f } }, 512 + 128 },
        { "AtTheFirstAndLastSample",   512,  { { ParamIDs::gain, 0, -3.0f }, { ParamIDs::dc, 511, 1.0f } }, 512 },
        { "CloserThanTheMinimumPiece", 512,  { { ParamIDs::invertR, 100, 1.0f }, { ParamIDs::invertR, 110, 0.0f },
                                               { ParamIDs::invertR, 120, 1.0f }, { ParamIDs::swap, 125, 1.0f } }, 512 + 100 },
        { "OneSampleBlocks",           1,    { { ParamIDs::swap, 0, 1.0f } }, 1 },
        { "LongBlock",                 4096, { { ParamIDs::bassMono, 1000, 1.0f }, { ParamIDs::bassHz, 2500, 300.0f },
                                               { ParamIDs::width, 4000, 170.0f } }, 4096 + 1000 },
    };

    void PrintTo (const PointCase& c, std::ostream* os) { *os << c.name; }

    class ParameterPoints : public ::testing::TestWithParam<PointCase> {};
}

TEST_P (ParameterPoints, TakeEffectOnTheirSampleAsTheProcessorDoesInPieces)
{
    const auto& c = GetParam();
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    const auto input = inputFor (c);

    const auto points = normalised (c.points);
    const auto throughModule = renderThroughModule (module, input, c.blockSize, points);
    const auto expected = renderInProcess (input, c.blockSize, points);
    const auto unchanged = renderInProcess (input, c.blockSize, {});

    EXPECT_EQ (testing_helpers::firstDifference (expected, unchanged), c.firstChange) << "the in-process reference";
    EXPECT_EQ (testing_helpers::firstDifference (throughModule, unchanged), c.firstChange) << "the module";
    EXPECT_EQ (testing_helpers::firstDifference (throughModule, expected), -1) << "the module differs from the processor run in pieces";
}

TEST_P (ParameterPoints, TakeEffectOnTheirSampleThroughTheLv2Plugin)
{
    const auto& c = GetParam();
    const auto input = inputFor (c);

    const auto throughLv2 = renderThroughLv2 (input, c.blockSize, c.points);
    const auto expected = renderInProcess (input, c.blockSize, normalised (c.points));
    const auto unchanged = renderInProcess (input, c.blockSize, {});

    EXPECT_EQ (testing_helpers::firstDifference (throughLv2, unchanged), c.firstChange) << "the LV2 plug-in";
    EXPECT_EQ (testing_helpers::firstDifference (throughLv2, expected), -1) << "the LV2 plug-in differs from the processor run in pieces";
}

INSTANTIATE_TEST_SUITE_P (Points, ParameterPoints, ::testing::ValuesIn (pointCases),
                          [] (const auto& info) { return std::string (info.param.name); });

// What careless hosts hand over: a block longer than they set up for, with points; a queue whose
// points are out of order; points before the block's start, on its last sample and past its end.
// The module must still match the processor run in pieces, and each queue's last point must set
// the value that carries into the next block.
TEST (ParameterPointQueues, HostileQueuesAndLongBlocksMatchTheProcessorInPieces)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    const PointCase cases[] {
        { "LongerThanSetUpWithPoints", 2000, { { ParamIDs::gain, 700, -6.0f }, { ParamIDs::mono, 1500, 1.0f },
                                               { ParamIDs::width, 1030, 30.0f } }, 2000 + 700, 512 },
        { "PointsInAPieceBeyondTheSetUpSize", 1500, { { ParamIDs::invertR, 1100, 1.0f } }, 1500 + 1100, 256 },
        { "OutOfOrderQueue",           512,  { { ParamIDs::invertL, 300, 1.0f }, { ParamIDs::invertL, 100, 0.0f },
                                               { ParamIDs::invertL, 200, 1.0f }, { ParamIDs::swap, 400, 1.0f } }, 512 + 300 },
        { "LastPointOutOfOrderWins",   512,  { { ParamIDs::gain, 300, -12.0f }, { ParamIDs::gain, 100, -3.0f } }, 512 + 300 },
        { "NegativeOffsets",           512,  { { ParamIDs::gain, -50, -6.0f }, { ParamIDs::pan, -1, 40.0f } }, 512 },
        { "NegativeAfterALaterPoint",  512,  { { ParamIDs::width, 250, 0.0f }, { ParamIDs::width, -20, 150.0f } }, 512 + 250 },
        { "OnAndPastTheEnd",           512,  { { ParamIDs::swap, 512, 1.0f }, { ParamIDs::width, 9000, 0.0f } }, 1024 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto input = inputFor (c);
        const auto points = normalised (c.points);
        const auto throughModule = renderThroughModule (module, input, c.blockSize, points, c.preparedSize);
        const auto expected = renderInProcess (input, c.blockSize, points, c.preparedSize);
        const auto unchanged = renderInProcess (input, c.blockSize, {}, c.preparedSize);

        EXPECT_EQ (testing_helpers::firstDifference (expected, unchanged), c.firstChange) << "the in-process reference";
        EXPECT_EQ (testing_helpers::firstDifference (throughModule, unchanged), c.firstChange) << "the module";
        EXPECT_EQ (testing_helpers::firstDifference (throughModule, expected), -1) << "the module differs from the processor run in pieces";
    }
}

// A host may flush parameters between blocks: a call with no samples and no buses, carrying
// points. Their values hold from the first sample of the next block, as if set before it.
TEST (ParameterPointQueues, AFlushCarryingPointsSetsTheValuesOfTheNextBlockFromItsFirstSample)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    constexpr int blockSize = 512;
    const std::vector<Point> flushed { { ParamIDs::gain, 0, -6.0f }, { ParamIDs::invertL, 100, 1.0f },
                                       { ParamIDs::width, 300, 40.0f }, { ParamIDs::width, 700, 160.0f } };
    const auto points = normalised (flushed);
    const auto input = testing_helpers::noise (2, 2 * blockSize, 5);

    auto throughModule = input;
    {
        vst3_host::Plugin plugin (module, sampleRate, blockSize);
        const auto ids = moduleIds (plugin);
        ASSERT_TRUE (plugin.process (throughModule.getWritePointer (0), throughModule.getWritePointer (1), blockSize));
        vst3_host::HostParameterChanges changes;
        for (const auto& p : points)
            changes.add (ids.at (p.id), p.offset, p.value);
        EXPECT_EQ (plugin.processBusArrays (0, nullptr, 0, nullptr, 0, &changes), kResultTrue);
        ASSERT_TRUE (plugin.process (throughModule.getWritePointer (0, blockSize), throughModule.getWritePointer (1, blockSize), blockSize));
    }

    auto expected = input;
    {
        TamskZunbelProcessor processor;
        processor.prepareToPlay (sampleRate, blockSize);
        juce::MidiBuffer midi;
        juce::AudioBuffer<float> first (expected.getArrayOfWritePointers(), 2, 0, blockSize);
        processor.processBlock (first, midi);
        for (const auto& p : points)
            processor.apvts.getParameter (p.id)->setValueNotifyingHost (p.value);
        juce::AudioBuffer<float> second (expected.getArrayOfWritePointers(), 2, blockSize, blockSize);
        processor.processBlock (second, midi);
    }

    EXPECT_EQ (testing_helpers::firstDifference (expected, input), blockSize) << "the settings change the audio";
    EXPECT_EQ (testing_helpers::firstDifference (throughModule, expected), -1);
}
