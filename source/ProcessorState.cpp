#include "StateBlockGuard.h"
#include "TamskZunbelProcessor.h"

#include <cmath>

// The saved state is the parameter tree as XML in the framework's binary wrapper ("VC2!").
// Anything a restored tree carried beyond the parameters is kept and written back.

namespace
{
    // The string IDs of the tree's parameters.
    juce::StringArray parameterIds (const juce::AudioProcessorValueTreeState& state)
    {
        juce::StringArray ids;
        for (auto* parameter : state.processor.getParameters())
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                ids.add (ranged->getParameterID());
        return ids;
    }

    // A restored tree that does not name a parameter must leave that parameter as it is; the
    // framework would reset it to its default, so name it here with its current value.
    void keepParametersTheTreeDoesNotName (juce::ValueTree& restored, juce::AudioProcessorValueTreeState& state)
    {
        for (const auto& id : parameterIds (state))
        {
            if (restored.getChildWithProperty ("id", id).isValid())
                continue;

            restored.appendChild (juce::ValueTree ("PARAM", { { "id", id },
                                                              { "value", state.getRawParameterValue (id)->load() } }),
                                  nullptr);
        }
    }

    // A restored "value" stays in the tree as it came, also where the parameter limited or
    // snapped it to the value it already had (a gain of "30" while at +24 dB); the framework only
    // writes a value back when the parameter changes. The saved value is what the parameter holds.
    void writeWhatTheParametersHold (juce::ValueTree& copy, juce::AudioProcessorValueTreeState& state)
    {
        for (const auto& id : parameterIds (state))
        {
            // Where several children name a parameter, the last one is its entry.
            juce::ValueTree entry;
            for (const auto& child : copy)
                if (child.getProperty ("id").toString() == id)
                    entry = child;

            const float held = state.getRawParameterValue (id)->load();
            if (entry.isValid() && ! (entry.hasProperty ("value") && juce::approximatelyEqual ((float) entry.getProperty ("value"), held)))
                entry.setProperty ("value", held, nullptr);
        }
    }

    // The framework's XML reader keeps an attribute written twice in one element, and the tree
    // then holds two properties of that name: the parameter takes the first, a later save writes
    // the last. Keep only the first, the one that counts, everywhere in the tree.
    void keepTheFirstOfRepeatedProperties (juce::ValueTree tree)
    {
        juce::NamedValueSet first;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (! first.contains (name))
                first.set (name, tree.getProperty (name));
        }

        if (first.size() != tree.getNumProperties())
        {
            tree.removeAllProperties (nullptr);
            for (const auto& property : first)
                tree.setProperty (property.name, property.value, nullptr);
        }

        for (auto child : tree)
            keepTheFirstOfRepeatedProperties (child);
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
    auto state = apvts.copyState();
    writeWhatTheParametersHold (state, apvts);
    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void TamskZunbelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto block = StateBlockGuard::readable (data, sizeInBytes);
    if (const auto xml = getXmlFromBinary (block.getData(), (int) block.getSize()))
    {
        auto restored = juce::ValueTree::fromXml (*xml);
        keepTheFirstOfRepeatedProperties (restored);
        dropValuesThatAreNotNumbers (restored, apvts);
        keepParametersTheTreeDoesNotName (restored, apvts);
        apvts.replaceState (restored);
    }
}
