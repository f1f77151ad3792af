// Process calls that break the VST3 host contract, made through the interfaces as a careless host
// makes them: the module must return, and leave every sample of an active output bus it was handed
// finite (silent, or the chain's output), whatever the host passed.

#include "StateChecks.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
