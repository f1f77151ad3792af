#include "StateBlockGuard.h"
#include "TamskZunbelProcessor.h"

#include <cmath>

// The saved state is the parameter tree as XML in the framework's binary wrapper ("VC2!").
// Anything a restored tree carried beyond the parameters is kept and written back.

namespace
{
    // A restored tree that does not name a parameter must leave that parameter as it is; the
    // framework would reset it to its default, so name it here with its current value.
    void keepParametersTheTreeDoesNotName (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
    {
        for (auto* parameter : state.processor.getParameters())
        {
            const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;

            const auto& id = ranged->getParameterID();
            if (restored.getChildWithProperty ("id", id).isValid())
                continue;

            restored.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                              { "value", state.getRawParameterValue (id)->load() } }),
                                  nullptr);
        }
    }

    // A "value" that reads as NaN cannot be limited to a range and would reach the audio path as
    // NaN; it is treated like a missing value, which gives the parameter its default.
    void dropValuesThatAreNotNumbers (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
    {
        for (auto child : restored)
            if (state.getParameter (child.getProperty ("id").toString()) != nullptr
                && child.hasProperty ("value") && std::isnan ((float) child.getProperty ("value")))
                child.removeProperty ("value", nullptr);
    }
}

void TamskZunbelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = apvts.copyState();
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamskZunbelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto block = StateBlockGuard::readable (data, sizeInBytes);
    if (const auto xml = getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        auto restored = juce::ValueTree::fromXml (*xml);
        dropValuesThatAreNotNumbers (restored, apvts);
        keepParametersTheTreeDoesNotName (restored, apvts);
        apvts.replaceState (restored);
    }
}
