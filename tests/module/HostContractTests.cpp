// Process calls that break the VST3 host contract, made through the interfaces as a careless host
// makes them: the module must return, and leave every sample of an active output bus it was handed
// finite (silent, or the chain's output), whatever the host passed; parameter queues that claim
// what they do not hold must cost bounded work.

#include "CarelessQueueCases.h"
#include "HostParameterChanges.h"
#include "PiecewiseReference.h"
#include "ProcessorHelpers.h"
#include "StateChecks.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
    constexpr int numSamples = 256;

    // The index of the first sample that is not finite (a NaN marks one never written), or -1.
    int firstNotFinite (const std::vector<float>& samples)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            if (! std::isfinite (samples[i]))
                return (int) i;
        return -1;
    }
}

TEST (HostContract, NullBusArraysReturnWithTheOutputsSilentOrWritten)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();

    // A host counts a bus but passes no array of buses: for the input, the output or both, with
    // either bus switched on or off.
    enum class Missing { inputs, outputs, both };
    for (const auto missing : { Missing::inputs, Missing::outputs, Missing::both })
        for (const bool inputActive : { true, false })
            for (const bool outputActive : { true, false })
            {
                const std::string name = std::string (missing == Missing::inputs ? "no input array" : missing == Missing::outputs ? "no output array" : "no arrays")
                                       + ", input bus " + (inputActive ? "on" : "off") + ", output bus " + (outputActive ? "on" : "off");
                SCOPED_TRACE (name);
                vst3_host::Plugin plugin (module, 48000.0, 512);
                ASSERT_TRUE (plugin.isValid());
                const auto moved = state_checks::pluginBlock (state_checks::movedXml());
                plugin.restore (moved.data(), moved.size());
                plugin.setBusesActive (inputActive, outputActive);

                for (int block = 0; block < 3; ++block)
                {
                    std::vector<float> inLeft ((size_t) numSamples, 0.5f), inRight ((size_t) numSamples, -0.25f);
                    std::vector<float> outLeft ((size_t) numSamples, std::numeric_limits<float>::quiet_NaN()), outRight = outLeft;
                    float* ins[] { inLeft.data(), inRight.data() };
                    float* outs[] { outLeft.data(), outRight.data() };
                    Vst::AudioBusBuffers in, out;
                    in.numChannels = 2;
                    in.channelBuffers32 = ins;
                    out.numChannels = 2;
                    out.channelBuffers32 = outs;

                    plugin.processBusArrays (numSamples, missing == Missing::outputs ? &in : nullptr, 1,
                                             missing == Missing::inputs ? &out : nullptr, 1);

                    // Buffers on a bus the host switched off are not the module's to fill.
                    if (missing == Missing::inputs && outputActive)
                    {
                        EXPECT_EQ (firstNotFinite (outLeft), -1) << "left, block " << block;
                        EXPECT_EQ (firstNotFinite (outRight), -1) << "right, block " << block;
                    }
                }

                // The instance still works as usual afterwards.
                plugin.setBusesActive (true, true);
                std::vector<float> left ((size_t) numSamples, 0.5f), right ((size_t) numSamples, -0.25f);
                EXPECT_TRUE (plugin.process (left.data(), right.data(), numSamples));
                EXPECT_EQ (firstNotFinite (left), -1);
                EXPECT_EQ (firstNotFinite (right), -1);
                EXPECT_NE (left, std::vector<float> ((size_t) numSamples, 0.5f)) << "the moved settings change the audio";
            }
}

namespace
{
    using careless_queues::blockSize;
    using careless_queues::rate;
}

// Parameter queues no honest host hands over: counts far beyond the points a queue gives, points
// that read differently each time, a queue for every sample and more, more queues than
// parameters. Each block returns having asked for no more than the bounds of one block (every
// call counted: no timing), and the output is the processor's, run over the pieces the points it
// read make.
TEST (HostContract, CarelessParameterQueuesCostBoundedWorkAndGiveTheProcessorsSamples)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    const auto input = testing_helpers::noise (2, 3 * blockSize, 31);
    const auto unchanged = piecewise_reference::renderVst3 (input, rate, blockSize, blockSize, { {}, {}, {} });

    for (const auto& c : careless_queues::cases)
    {
        SCOPED_TRACE (c.name);
        vst3_host::Plugin plugin (module, rate, blockSize);
        ASSERT_TRUE (plugin.isValid());
        const auto ids = careless_queues::moduleIds (plugin);
        for (const auto& [id, vstId] : ids)
            ASSERT_NE (vstId, Vst::kNoParamId) << id;

        auto output = input;
        long pointReads = 0, queueLookUps = 0;
        for (int block = 0; block < 3; ++block)
        {
            vst3_host::HostParameterChanges changes;
            if (block == 1)
                c.queues (changes, ids);
            ASSERT_TRUE (plugin.process (output.getWritePointer (0, block * blockSize), output.getWritePointer (1, block * blockSize),
                                         blockSize, &changes));
            pointReads += changes.getPointCalls();
            queueLookUps += changes.getParameterDataCalls;
        }

        EXPECT_LE (pointReads, c.maxPointReads);
        EXPECT_LE (queueLookUps, c.maxQueueLookUps);
        const auto expected = piecewise_reference::renderVst3 (input, rate, blockSize, blockSize, { {}, c.read, {} });
        EXPECT_EQ (testing_helpers::firstDifference (output, expected), -1) << "the module differs from the processor run in pieces";
        EXPECT_EQ (testing_helpers::firstDifference (expected, unchanged) == -1, c.read.queues.empty()) << "the points change the audio";
    }
}

// Blocks whose description does not fit their buffers: the module offers 32-bit samples only, and
// a host sets up 64 bits anyway, is refused, and then passes 64-bit buffers, or says a sample size
// that is neither; or says it holds a negative number of samples. Each is told so, and its outputs
// are silent (64 bits) or left as they came (where nothing tells how to write them) rather than
// half written over or written past their end; the block's parameter changes still hold from the
// next block, as a flush's do whatever sample size it says.
TEST (HostContract, BlocksThatMisdescribeTheirBuffersAreRefused)
{
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin plugin (module, rate, blockSize), reference (module, rate, blockSize);
    ASSERT_TRUE (plugin.isValid() && reference.isValid());
    const auto gain = plugin.parameterTitled ("Gain"), width = plugin.parameterTitled ("Width");

    EXPECT_EQ (plugin.processor->canProcessSampleSize (Vst::kSample64), kResultFalse);
    plugin.processor->setProcessing (false);
    plugin.component->setActive (false);
    Vst::ProcessSetup doubles { Vst::kRealtime, Vst::kSample64, blockSize, rate };
    EXPECT_EQ (plugin.processor->setupProcessing (doubles), kResultFalse);
    plugin.component->setActive (true);
    plugin.processor->setProcessing (true);

    struct Case
    {
        const char* name;
        Steinberg::int32 sampleSize, numSamples, inputChannels;
        bool silenced;   // the outputs are silent afterwards; otherwise left as they came
    };
    const Case cases[] {
        { "64-bit buffers", Vst::kSample64, blockSize, 2, true },
        { "a sample size that is neither", 7, blockSize, 2, false },
        { "a negative count", Vst::kSample32, -5, 2, false },
        { "a negative count and one input channel", Vst::kSample32, -5, 1, false },
        { "a negative count of 64-bit samples", Vst::kSample64, -5, 2, false },
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    for (const auto& c : cases)
        for (const bool inPlace : { false, true })
        {
            SCOPED_TRACE (c.name + std::string (inPlace ? ", in place" : ", separate"));
            // Buffers of doubles, taken as floats where the block says 32 bits: either way every
            // byte of them is checked.
            std::vector<double> inLeft ((size_t) blockSize, 0.5), inRight ((size_t) blockSize, -0.25);
            std::vector<double> outLeft ((size_t) blockSize, nan), outRight ((size_t) blockSize, nan);
            double* ins[] { inLeft.data(), inRight.data() };
            double* outs[] { inPlace ? inLeft.data() : outLeft.data(), inPlace ? inRight.data() : outRight.data() };
            Vst::AudioBusBuffers in, out;
            in.numChannels = c.inputChannels;
            out.numChannels = 2;
            in.channelBuffers64 = ins;
            out.channelBuffers64 = outs;
            const std::vector<double> before[] { { outs[0], outs[0] + blockSize }, { outs[1], outs[1] + blockSize } };

            vst3_host::HostParameterChanges changes;
            changes.add (gain, 200, 0.25);
            plugin.symbolicSampleSize = c.sampleSize;
            EXPECT_EQ (plugin.processBusArrays (c.numSamples, &in, 1, &out, 1, &changes), kInvalidArgument);

            for (int ch = 0; ch < 2; ++ch)
            {
                if (c.silenced)
                    EXPECT_EQ (std::count (outs[ch], outs[ch] + blockSize, 0.0), blockSize) << "channel " << ch << " not silent";
                else
                    EXPECT_EQ (std::memcmp (outs[ch], before[ch].data(), sizeof (double) * blockSize), 0) << "channel " << ch << " written";
            }
        }

    // A flush saying 64 bits, with a point for the width.
    {
        vst3_host::HostParameterChanges changes;
        changes.add (width, 0, 0.0);
        plugin.symbolicSampleSize = Vst::kSample64;
        EXPECT_EQ (plugin.processBusArrays (0, nullptr, 0, nullptr, 0, &changes), kResultTrue);
    }

    // Both points hold from the first sample of the next 32-bit block, as if set between blocks.
    {
        vst3_host::HostParameterChanges changes;
        changes.add (gain, 0, 0.25);
        changes.add (width, 0, 0.0);
        EXPECT_EQ (reference.processBusArrays (0, nullptr, 0, nullptr, 0, &changes), kResultTrue);
    }
    plugin.symbolicSampleSize = Vst::kSample32;
    auto a = testing_helpers::noise (2, blockSize, 8);
    auto b = a;
    const auto input = a;
    ASSERT_TRUE (plugin.process (a.getWritePointer (0), a.getWritePointer (1), blockSize));
    ASSERT_TRUE (reference.process (b.getWritePointer (0), b.getWritePointer (1), blockSize));
    EXPECT_EQ (testing_helpers::firstDifference (a, b), -1);
    EXPECT_EQ (testing_helpers::firstDifference (a, input), 0) << "the points change the audio";
}
