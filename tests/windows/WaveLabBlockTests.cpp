// Built as a program whose name holds "WaveLab", so that the framework takes it for that host and
// the module takes that host's own path: a process call whose buses carry no channel buffers at
// all returns at once. The block's parameter points must still set the values that carry into
// the next block.

#include "HostParameterChanges.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Steinberg;

TEST (WaveLabHost, ABlockWithoutChannelBuffersStillSetsTheValuesOfItsPoints)
{
    wchar_t path[MAX_PATH] {};
    GetModuleFileNameW (nullptr, path, MAX_PATH);
    ASSERT_TRUE (juce::String (path).containsIgnoreCase ("WaveLab")) << "this test must run as a program named for the host";

    vst3_host::LoadedModule module;
    ASSERT_NE (module.factory, nullptr) << vst3_host::loadError();
    vst3_host::Plugin tested (module), untouched (module);
    ASSERT_TRUE (tested.isValid() && untouched.isValid());

    vst3_host::HostParameterChanges changes;
    changes.add (tested.parameterTitled ("Gain"), 100, 0.3);
    changes.add (tested.parameterTitled ("Width"), 20, 0.1);
    changes.add (tested.parameterTitled ("Width"), 300, 0.8);

    // Both buses counted, neither with channel buffers: the host's way of a block with no audio.
    Vst::AudioBusBuffers in, out;
    in.numChannels = out.numChannels = 2;
    EXPECT_EQ (tested.processBusArrays (256, &in, 1, &out, 1, &changes), kResultFalse) << "the host's own path was not taken";

    const auto input = testing_helpers::noise (2, 512, 8);
    auto fromTested = input, fromReference = input, fromUntouched = input;
    ASSERT_TRUE (tested.process (fromTested.getWritePointer (0), fromTested.getWritePointer (1), 512));
    ASSERT_TRUE (untouched.process (fromUntouched.getWritePointer (0), fromUntouched.getWritePointer (1), 512));

    // The processor with each queue's last value set before the block.
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.apvts.getParameter (ParamIDs::gain)->setValueNotifyingHost (0.3f);
    processor.apvts.getParameter (ParamIDs::width)->setValueNotifyingHost (0.8f);
    juce::MidiBuffer midi;
    processor.processBlock (fromReference, midi);

    EXPECT_EQ (testing_helpers::firstDifference (fromReference, fromUntouched), 0) << "the points change the audio";
    EXPECT_EQ (testing_helpers::firstDifference (fromTested, fromReference), -1);
}
