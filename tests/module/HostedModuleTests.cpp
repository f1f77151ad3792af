// The built module, loaded from its bundle through the framework's VST3 hosting code.

#include "BuiltModule.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

using namespace testing_helpers;

namespace
{
    // Returns the first parameter whose name, cut at 100 characters, equals the given one exactly,
    // or null if there is none. The pointer belongs to the instance and is valid only while that
    // lives.
    juce::AudioProcessorParameter* hostedParameter (juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName (100) == name)
                return p;
        return nullptr;
    }

    // The number a VST3 host uses for a parameter with this string ID.
    juce::String vst3ParameterNumber (const juce::String& id)
    {
        // Multiplies by 31 and adds each byte, wrapping at 32 bits: "ab" gives 31 * 97 + 98 =
        // 3105. The order of characters therefore matters, and changing a string ID changes the
        // number that hosts store automation under.
        uint32_t h = 0;
        for (auto c : id.toStdString())
            h = 31u * h + (uint32_t) (uint8_t) c;
        // Clearing the top bit keeps the number between 0 and 0x7fffffff, the range VST3 leaves to
        // plug-ins, so the signed cast never prints a minus sign.
        return juce::String ((int32_t) (h & 0x7fffffffu));
    }
}

// Checks first what a scan reports without keeping an instance, then the buses of a loaded
// instance, because a host may rely on either.
TEST (HostedModule, ScanFindsOneStereoEffect)
{
    auto description = built_module::describe();
    ASSERT_NE (description, nullptr);
    EXPECT_EQ (description->name, "Kestrune Zunbel");
    EXPECT_EQ (description->manufacturerName, "Kestrune");
    EXPECT_EQ (description->version, "0.1.0");
    EXPECT_EQ (description->pluginFormatName, "VST3");
    EXPECT_TRUE (description->category.contains ("Fx")) << description->category;
    EXPECT_FALSE (description->isInstrument);

    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getBusCount (true), 1);
    EXPECT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}

TEST (HostedModule, ElevenParametersInOrderWithTheirHostNumbers)
{
    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // Ends the test on a different count, since the fixed indices below would otherwise read the
    // wrong parameter or none.
    ASSERT_EQ (parameters.size(), 11);

    const std::pair<juce::String, juce::String> expected[] = {
        { "Gain", ParamIDs::gain }, { "Pan", ParamIDs::pan }, { "Width", ParamIDs::width },
        { "Invert L", ParamIDs::invertL }, { "Invert R", ParamIDs::invertR }, { "Swap L/R", ParamIDs::swap },
        { "Mono", ParamIDs::mono }, { "Bass Mono", ParamIDs::bassMono }, { "Bass Mono Freq", ParamIDs::bassHz },
        { "DC Filter", ParamIDs::dc }, { "Bypass", "byps" },
    };

    for (int i = 0; i < 11; ++i)
    {
        auto* p = parameters[i];
        EXPECT_EQ (p->getName (100), expected[i].first);
        // The base parameter class has no getParameterID; the hosted subclass adds it, and the
        // cast gives null for a parameter of another kind.
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (withId, nullptr);
        // The first ten numbers are hashes of the string IDs. Bypass, last at index 10, instead
        // uses its four characters packed as bytes: b 0x62, y 0x79, p 0x70, s 0x73.
        const auto number = i < 10 ? vst3ParameterNumber (expected[i].second)
                                   : juce::String ((int32_t) 0x62797073); // "byps"
        EXPECT_EQ (withId->getParameterID(), number) << expected[i].first;
        EXPECT_TRUE (p->isAutomatable());
    }

    // Nothing has been set on this new instance, so these texts show the starting values as well
    // as their formatting: gain without its unit, which the label supplies separately.
    EXPECT_EQ (parameters[0]->getText (parameters[0]->getValue(), 100), "0.0");
    EXPECT_EQ (parameters[0]->getLabel(), "dB");
    EXPECT_EQ (parameters[2]->getText (parameters[2]->getValue(), 100), "100");
    EXPECT_EQ (parameters[2]->getLabel(), "%");
    EXPECT_EQ (parameters[3]->getText (parameters[3]->getValue(), 100), "Off");
    EXPECT_EQ (parameters[3]->getNumSteps(), 2);
    // Compares pointers: the host must recognise the last listed parameter itself as the bypass,
    // not merely find one with that name.
    EXPECT_EQ (instance->getBypassParameter(), parameters[10]);
}

TEST (HostedModule, NoLatencyTailOrMidi)
{
    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
    EXPECT_TRUE (instance->hasEditor());
}

TEST (HostedModule, RefusesEveryLayoutButStereo)
{
    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);
    using Set = juce::AudioChannelSet;
    // The three pairs are every mono and stereo combination except stereo to stereo, so a layout
    // with just one side wrong is tried in both directions.
    for (auto [in, out] : { std::pair { Set::mono(), Set::stereo() }, std::pair { Set::stereo(), Set::mono() },
                            std::pair { Set::mono(), Set::mono() } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        EXPECT_FALSE (instance->setBusesLayout (layout)) << in.getDescription() << " -> " << out.getDescription();
    }
    // A refused request must leave the buses as they were, not half changed to the last layout
    // tried.
    EXPECT_EQ (instance->getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (instance->getChannelLayoutOfBus (false, 0), Set::stereo());
}

// The state passes as an opaque block from one instance to the other, so saving and restoring are
// tested together, through the hosting layer on both sides.
TEST (HostedModule, StateSavedThroughTheModuleRestoresIntoAnotherInstance)
{
    auto first = built_module::load();
    auto second = built_module::load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    hostedParameter (*first, "Gain")->setValueNotifyingHost (0.375f);  // -6 dB
    hostedParameter (*first, "Mono")->setValueNotifyingHost (1.0f);
    hostedParameter (*first, "Bass Mono Freq")->setValueNotifyingHost (0.5f); // 130 Hz

    juce::MemoryBlock state;
    first->getStateInformation (state);
    second->setStateInformation (state.getData(), (int) state.getSize());

    // Covers indices 0 to 9; bypass, at index 10, is not compared here.
    for (int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ (second->getParameters()[i]->getValue(), first->getParameters()[i]->getValue()) << i;
    // The loop above would also pass if both instances had stayed at the same starting values. The
    // texts rule that out: a new instance shows a gain of "0.0", not "-6.0".
    EXPECT_EQ (hostedParameter (*second, "Gain")->getCurrentValueAsText(), "-6.0");
    EXPECT_EQ (hostedParameter (*second, "Mono")->getCurrentValueAsText(), "On");
}

// Gives the module and a processor built into the test the same settings, rate, block size and
// input, then requires identical floats with no tolerance. Any step done for one side only breaks
// the comparison.
TEST (HostedModule, RendersTheSameSamplesAsTheInProcessProcessor)
{
    const double rate = 44100.0;
    const int blockSize = 256;
    auto instance = built_module::load (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    TamskZunbelProcessor reference;

    const std::pair<const char*, float> settings[] = {
        { "Gain", 0.6f }, { "Pan", 0.35f }, { "Width", 0.8f }, { "Invert R", 1.0f },
        { "Bass Mono", 1.0f }, { "Bass Mono Freq", 0.3f }, { "DC Filter", 1.0f },
    };
    // Both sides are set by displayed name with normalised values, before either is prepared
    // below, so that they start rendering from the same settings.
    for (auto [name, normalised] : settings)
    {
        hostedParameter (*instance, name)->setValueNotifyingHost (normalised);
        for (auto* p : reference.getParameters())
            if (p->getName (100) == name)
                p->setValueNotifyingHost (normalised);
    }

    instance->prepareToPlay (rate, blockSize);
    reference.prepareToPlay (rate, blockSize);

    // Makes 40 blocks, 10240 samples per channel. The first 100 samples on the left are silenced
    // before the offset is added, so they hold a constant 0.2; the right channel stays plain
    // noise.
    auto hosted = noise (2, blockSize * 40, 77);
    hosted.applyGain (0, 0, 100, 0.0f);
    for (int i = 0; i < hosted.getNumSamples(); ++i)
        hosted.addSample (0, i, 0.2f);   // a DC offset for the filter to remove
    // Copied only after the input is complete and before any processing, because each buffer is
    // overwritten with its own output.
    auto local = hosted;

    processInBlocks (*instance, hosted, blockSize);
    processInBlocks (reference, local, blockSize);

    // ASSERT rather than EXPECT ends the test at the first differing sample, which names where the
    // two part and avoids thousands of further failures.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < hosted.getNumSamples(); ++i)
            ASSERT_EQ (hosted.getSample (c, i), local.getSample (c, i)) << "channel " << c << " sample " << i;

    instance->releaseResources();
}
