// The built module's audio call, made through the VST3 interfaces as a host's audio thread makes it.

#include "AllocationGuard.h"
#include "CarelessQueueCases.h"
#include "HostParameterChanges.h"
#include "ProcessorHelpers.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

TEST (HostedModule, ProcessTakesNoMemoryFromTheHeap)
{
    // From the very first block (a host's audio thread calls it so) and for any size up to the
    // one set up: nothing in the call, the framework's VST3 wrapper included, allocates.
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin plugin (module);
    ASSERT_TRUE (plugin.isValid());
    auto audio = testing_helpers::noise (2, 512, 21);

    bool processed = true;
    AllocationGuard guard;
    for (int blockSize : { 512, 1, 32, 512, 100 })
        processed = plugin.process (audio.getWritePointer (0), audio.getWritePointer (1), blockSize) && processed;
    const long allocations = guard.allocations();

    EXPECT_TRUE (processed);
    EXPECT_EQ (allocations, 0);
}

TEST (HostedModule, ManyAudioCallsOnEveryWrapperPathTakeNoMemory)
{
    // Over a long run of the calls a host's audio thread makes, on every path through the VST3
    // wrapper: blocks of changing length, some longer than set up for; in place, separate,
    // crossed, with one channel or a null channel, without one bus array or both; parameter points in order,
    // out of order, before the start and past the end; the host's bypass switched by points;
    // parameter flushes with points; careless queues (counts they do not hold, points that read
    // differently each time, thousands of queues); blocks of 64-bit samples the module refused.
    // The host's own objects are all made before the guard.
    ASSERT_TRUE (AllocationGuard::isActive());
    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin plugin (module, 48000.0, 512);
    ASSERT_TRUE (plugin.isValid());

    Steinberg::Vst::ParamID bypass = Steinberg::Vst::kNoParamId;
    for (const auto& info : plugin.parameterInfos())
        if ((info.flags & Steinberg::Vst::ParameterInfo::kIsBypass) != 0)
            bypass = info.id;
    ASSERT_NE (bypass, Steinberg::Vst::kNoParamId);
    const auto gain = plugin.parameterTitled ("Gain"), width = plugin.parameterTitled ("Width");
    ASSERT_NE (gain, Steinberg::Vst::kNoParamId);
    ASSERT_NE (width, Steinberg::Vst::kNoParamId);

    std::vector<vst3_host::HostParameterChanges> changes (6);
    changes[1].add (gain, 100, 0.3);
    changes[2].add (gain, 40, 0.6);
    changes[2].add (width, 90, 0.2);
    changes[2].add (gain, 300, 0.5);
    changes[3].add (width, 300, 0.9);      // out of order
    changes[3].add (width, 10, 0.4);
    changes[3].add (gain, -20, 0.45);      // before the start
    changes[4].add (gain, 5000, 0.55);     // past the end
    changes[4].add (bypass, 200, 1.0);
    changes[5].add (bypass, 0, 0.0);
    changes[5].add (width, 2500, 0.5);
    std::vector<Steinberg::Vst::IParameterChanges*> allChanges;
    for (auto& c : changes)
        allChanges.push_back (&c);
    std::vector<vst3_host::HostParameterChanges> careless (std::size (careless_queues::cases));
    for (size_t i = 0; i < careless.size(); ++i)
    {
        careless_queues::cases[i].queues (careless[i], careless_queues::moduleIds (plugin));
        allChanges.push_back (&careless[i]);
    }

    constexpr int longest = 2048;
    auto inputs = testing_helpers::noise (2, longest, 3), outputs = testing_helpers::noise (2, longest, 4);
    float* inPlace[] { inputs.getWritePointer (0), inputs.getWritePointer (1) };
    float* separate[] { outputs.getWritePointer (0), outputs.getWritePointer (1) };
    float* crossed[] { inputs.getWritePointer (1), inputs.getWritePointer (0) };
    float* nullChannel[] { inputs.getWritePointer (0), nullptr };

    Steinberg::Vst::AudioBusBuffers hostInputs, hostOutputs;   // for a host that passes one bus array of two
    hostInputs.numChannels = hostOutputs.numChannels = 2;
    hostInputs.channelBuffers32 = inPlace;
    hostOutputs.channelBuffers32 = separate;
    std::vector<double> doubles[] { std::vector<double> (longest, 0.25), std::vector<double> (longest, -0.5) };
    double* doubleChannels[] { doubles[0].data(), doubles[1].data() };
    Steinberg::Vst::AudioBusBuffers doubleBus;
    doubleBus.numChannels = 2;
    doubleBus.channelBuffers64 = doubleChannels;

    const int lengths[] { 512, 1, 32, 100, 2048, 333, 0, 700, 64 };
    int processed = 0, refused = 0, doubleBlocks = 0;
    AllocationGuard guard;
    for (int call = 0; call < 1500; ++call)
    {
        const auto n = lengths[(size_t) call % std::size (lengths)];
        auto* points = allChanges[(size_t) (call / 2) % allChanges.size()];
        Steinberg::tresult result;
        if (call % 17 == 16 && n > 0)
        {
            plugin.symbolicSampleSize = Steinberg::Vst::kSample64;
            result = plugin.processBusArrays (n, &doubleBus, 1, &doubleBus, 1, points);
            plugin.symbolicSampleSize = Steinberg::Vst::kSample32;
            doubleBlocks += result == Steinberg::kResultTrue ? 0 : 1;
            continue;
        }
        switch (call % 13)
        {
            case 3:  result = plugin.processBuses (n, inPlace, 2, separate, 2, points); break;
            case 5:  result = plugin.processBuses (n, inPlace, 2, crossed, 2, points); break;
            case 7:  result = plugin.processBuses (n, inPlace, 1, separate, 1, points); break;
            case 8:  result = plugin.processBuses (n, nullChannel, 2, separate, 2, points); break;
            case 9:  result = plugin.processBusArrays (n, nullptr, 1, nullptr, 1, points); break;
            case 10: result = plugin.processBusArrays (0, nullptr, 0, nullptr, 0, points); break;
            case 11: result = plugin.processBusArrays (n, nullptr, 1, &hostOutputs, 1, points); break;
            case 12: result = plugin.processBusArrays (n, &hostInputs, 1, nullptr, 1, points); break;
            default: result = plugin.processBuses (n, inPlace, 2, inPlace, 2, points); break;
        }
        (result == Steinberg::kResultTrue ? processed : refused) += 1;
    }
    const long allocations = guard.allocations();

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (processed, 1000);
    EXPECT_EQ (refused, 0);
    EXPECT_GT (doubleBlocks, 50) << "64-bit blocks refused";
}
