// Every sample of every output channel the host hands over is written on every process call,
// whatever the host passes: in place or separate buffers, any block length, a bus switched off
// and on again, a layout the module refused, null pointers. The outputs are filled with NaN
// before each call, so a sample the module leaves alone shows.

#include "Noise.h"
#include "SameSamples.h"
#include "StateChecks.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

using namespace Steinberg;

namespace
{
    constexpr int maxBlock = 1024;
    constexpr int blocksPerCase = 4;
    const float marker = std::numeric_limits<float>::quiet_NaN();

    std::vector<float> noise (int numSamples, unsigned seed)
    {
        testing_helpers::NoiseSource source (seed);
        std::vector<float> samples ((size_t) numSamples);
        for (auto& s : samples)
            s = source.next (0.9f);
        return samples;
    }

    // Every parameter moved (the host's bypass off), so the output differs from the input.
    void moveEveryParameter (vst3_host::Plugin& plugin)
    {
        const auto block = state_checks::pluginBlock (state_checks::movedXml());
        plugin.restore (block.data(), block.size());
    }

    ::testing::AssertionResult sameSamples (const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        const auto i = testing_helpers::firstDifferentSample (actual.data(), expected.data(), expected.size());
        if (i >= 0)
            return ::testing::AssertionFailure() << what << " sample " << i << " is " << actual[(size_t) i]
                                                 << ", expected " << expected[(size_t) i];
        return ::testing::AssertionSuccess();
    }

    // Zero of either sign (a NaN never is).
    ::testing::AssertionResult silent (const std::vector<float>& actual, const char* what)
    {
        for (size_t i = 0; i < actual.size(); ++i)
            if (! (actual[i] == 0.0f))
                return ::testing::AssertionFailure() << what << " sample " << i << " is " << actual[i] << ", expected 0";
        return ::testing::AssertionSuccess();
    }

    // Blocks of noise through a second instance, in place, two channels: the plain host path.
    struct Reference
    {
        Reference (vst3_host::LoadedModule& module, int numSamples)
            : plugin (module, 48000.0, maxBlock)
        {
            moveEveryParameter (plugin);
            for (int b = 0; b < blocksPerCase; ++b)
            {
                auto left = noise (numSamples, 2u * (unsigned) b), right = noise (numSamples, 2u * (unsigned) b + 1);
                const auto inputLeft = left;
                plugin.process (left.data(), right.data(), numSamples);
                processed = processed || left != inputLeft;
                outputs.push_back ({ left, right });
            }
        }

        vst3_host::Plugin plugin;
        std::vector<std::array<std::vector<float>, 2>> outputs;
        bool processed = false;   // the settings changed the audio, so a comparison can fail
    };
}

TEST (OutputWriting, EveryOutputSampleIsTheChainsForEveryBlockLengthInPlaceOrNot)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    // In place; separate buffers; and crossed: each output channel is the other channel's input
    // buffer, so a module that wrote one output before it had read both inputs would show.
    enum class Buffers { inPlace, separate, crossed };
    const std::pair<Buffers, const char*> arrangements[] { { Buffers::inPlace, ", in place" }, { Buffers::separate, ", separate buffers" },
                                                           { Buffers::crossed, ", each output on the other input" } };

    for (const int numSamples : { 1, 32, 333, 1024 })
        for (const auto& [buffers, name] : arrangements)
        {
            SCOPED_TRACE ("block of " + std::to_string (numSamples) + name);
            Reference reference (module, numSamples);
            ASSERT_TRUE (reference.processed);
            vst3_host::Plugin plugin (module, 48000.0, maxBlock);
            ASSERT_TRUE (plugin.isValid());
            moveEveryParameter (plugin);

            for (int b = 0; b < blocksPerCase; ++b)
            {
                auto inLeft = noise (numSamples, 2u * (unsigned) b), inRight = noise (numSamples, 2u * (unsigned) b + 1);
                std::vector<float> outLeft ((size_t) numSamples, marker), outRight ((size_t) numSamples, marker);
                float* ins[] { inLeft.data(), inRight.data() };
                auto& left = buffers == Buffers::inPlace ? inLeft : buffers == Buffers::separate ? outLeft : inRight;
                auto& right = buffers == Buffers::inPlace ? inRight : buffers == Buffers::separate ? outRight : inLeft;
                float* outs[] { left.data(), right.data() };
                ASSERT_EQ (plugin.processBuses (numSamples, ins, 2, outs, 2), kResultTrue);

                ASSERT_TRUE (sameSamples (left, reference.outputs[(size_t) b][0], "left"));
                ASSERT_TRUE (sameSamples (right, reference.outputs[(size_t) b][1], "right"));
            }
        }
}

TEST (OutputWriting, ABlockLongerThanTheHostPromisedIsProcessedWhole)
{
    // A host must not pass more samples than it set up for; one that does still gets every
    // output sample, processed as the chain does it in shorter blocks, and nothing beyond.
    vst3_host::LoadedModule module;
    constexpr int promised = 256, passed = 1000;
    vst3_host::Plugin plugin (module, 48000.0, promised);
    vst3_host::Plugin reference (module, 48000.0, promised);
    ASSERT_TRUE (plugin.isValid() && reference.isValid());

    for (int b = 0; b < blocksPerCase; ++b)
    {
        auto inLeft = noise (passed, 2u * (unsigned) b), inRight = noise (passed, 2u * (unsigned) b + 1);
        std::vector<float> outLeft ((size_t) passed, marker), outRight ((size_t) passed, marker);
        float* ins[] { inLeft.data(), inRight.data() };
        float* outs[] { outLeft.data(), outRight.data() };
        ASSERT_EQ (plugin.processBuses (passed, ins, 2, outs, 2), kResultTrue);

        // At the defaults the chain gives its input back, whatever the block lengths.
        ASSERT_TRUE (sameSamples (outLeft, inLeft, "left"));
        ASSERT_TRUE (sameSamples (outRight, inRight, "right"));
    }
}

TEST (OutputWriting, AnOutputBusSwitchedOffAndOnAgainIsWrittenAgain)
{
    vst3_host::LoadedModule module;
    constexpr int numSamples = 300;
    Reference reference (module, numSamples);
    vst3_host::Plugin plugin (module, 48000.0, maxBlock);
    ASSERT_TRUE (plugin.isValid());
    moveEveryParameter (plugin);

    plugin.setBusesActive (true, false);
    {
        auto inLeft = noise (numSamples, 100), inRight = noise (numSamples, 101);
        float* ins[] { inLeft.data(), inRight.data() };
        EXPECT_EQ (plugin.processBuses (numSamples, ins, 2, nullptr, 0), kResultTrue);
    }

    plugin.setBusesActive (true, true);
    moveEveryParameter (plugin);   // activation starts the chain afresh, as in the reference
    for (int b = 0; b < blocksPerCase; ++b)
    {
        auto inLeft = noise (numSamples, 2u * (unsigned) b), inRight = noise (numSamples, 2u * (unsigned) b + 1);
        std::vector<float> outLeft ((size_t) numSamples, marker), outRight ((size_t) numSamples, marker);
        float* ins[] { inLeft.data(), inRight.data() };
        float* outs[] { outLeft.data(), outRight.data() };
        ASSERT_EQ (plugin.processBuses (numSamples, ins, 2, outs, 2), kResultTrue);
        ASSERT_TRUE (sameSamples (outLeft, reference.outputs[(size_t) b][0], "left"));
        ASSERT_TRUE (sameSamples (outRight, reference.outputs[(size_t) b][1], "right"));
    }
}

TEST (OutputWriting, LayoutsTheModuleCannotTakeAreRefusedAndGiveSilenceNeverLeftovers)
{
    vst3_host::LoadedModule module;
    vst3_host::Plugin plugin (module, 48000.0, maxBlock);
    ASSERT_TRUE (plugin.isValid());
    moveEveryParameter (plugin);

    // The module takes stereo in and out only, and says so when asked for anything else.
    plugin.processor->setProcessing (false);
    plugin.component->setActive (false);
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono, stereo = Vst::SpeakerArr::kStereo;
    EXPECT_NE (plugin.processor->setBusArrangements (&mono, 1, &mono, 1), kResultTrue);
    EXPECT_NE (plugin.processor->setBusArrangements (&stereo, 1, &mono, 1), kResultTrue);
    EXPECT_NE (plugin.processor->setBusArrangements (&mono, 1, &stereo, 1), kResultTrue);
    Vst::SpeakerArrangement kept = 0;
    EXPECT_EQ (plugin.processor->getBusArrangement (Vst::kOutput, 0, kept), kResultTrue);
    EXPECT_EQ (kept, stereo);
    plugin.component->setActive (true);
    plugin.processor->setProcessing (true);

    constexpr int numSamples = 256;
    struct Case
    {
        const char* name;
        int inputChannels;
        bool nullInputArray, nullInputChannel;
    };
    const Case cases[] {
        { "one input channel pointer", 1, false, false },
        { "no input channel array", 2, true, false },
        { "a null input channel", 2, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int b = 0; b < blocksPerCase; ++b)
        {
            // Loud blocks first, so leftovers of the chain's state or buffers would show.
            auto warmLeft = noise (numSamples, 7), warmRight = noise (numSamples, 8);
            ASSERT_TRUE (plugin.process (warmLeft.data(), warmRight.data(), numSamples));

            auto inLeft = noise (numSamples, 9), inRight = noise (numSamples, 10);
            std::vector<float> outLeft ((size_t) numSamples, marker), outRight ((size_t) numSamples, marker);
            float* ins[] { inLeft.data(), c.nullInputChannel ? nullptr : inRight.data() };
            float* outs[] { outLeft.data(), outRight.data() };
            plugin.processBuses (numSamples, c.nullInputArray ? nullptr : ins, c.inputChannels, outs, 2);
            ASSERT_TRUE (silent (outLeft, "left"));
            ASSERT_TRUE (silent (outRight, "right"));
        }
    }

    // Fewer output channels than the bus has: the one given is written, and is the chain's left.
    {
        Reference reference (module, numSamples);
        vst3_host::Plugin fewer (module, 48000.0, maxBlock);
        moveEveryParameter (fewer);
        for (int b = 0; b < blocksPerCase; ++b)
        {
            auto inLeft = noise (numSamples, 2u * (unsigned) b), inRight = noise (numSamples, 2u * (unsigned) b + 1);
            std::vector<float> outLeft ((size_t) numSamples, marker);
            float* ins[] { inLeft.data(), inRight.data() };
            float* outs[] { outLeft.data() };
            fewer.processBuses (numSamples, ins, 2, outs, 1);
            ASSERT_TRUE (sameSamples (outLeft, reference.outputs[(size_t) b][0], "left"));
        }
    }

    // No samples: nothing to write, and the next block is processed as usual.
    {
        std::vector<float> left (4, marker), right (4, marker);
        float* ins[] { left.data(), right.data() };
        EXPECT_EQ (plugin.processBuses (0, ins, 2, ins, 2), kResultTrue);
        auto inLeft = noise (numSamples, 13), inRight = noise (numSamples, 14);
        ASSERT_TRUE (plugin.process (inLeft.data(), inRight.data(), numSamples));
        for (size_t i = 0; i < inLeft.size(); ++i)
            ASSERT_TRUE (std::isfinite (inLeft[i]) && std::isfinite (inRight[i])) << "sample " << i;
    }
}
