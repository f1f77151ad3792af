/*
 * Binds to the parameter tree's atomics at construction and turns them into the chain's units on
 * each read.
 */
#include "ParameterSnapshot.h"

#include "ParamIDs.h"

namespace
{
    const std::atomic<float>& valueOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        // The tree owns the atomic, so the state must outlive the snapshot and already hold this
        // ID's parameter.
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return *value;
    }

    bool isOn (const std::atomic<float>& value) noexcept { return value.load() > 0.5f; }
}

ParameterSnapshot::ParameterSnapshot (juce::AudioProcessorValueTreeState& state)
    : gain (valueOf (state, ParamIDs::gain)),
      pan (valueOf (state, ParamIDs::pan)),
      width (valueOf (state, ParamIDs::width)),
      invertL (valueOf (state, ParamIDs::invertL)),
      invertR (valueOf (state, ParamIDs::invertR)),
      swap (valueOf (state, ParamIDs::swap)),
      mono (valueOf (state, ParamIDs::mono)),
      bassMono (valueOf (state, ParamIDs::bassMono)),
      bassHz (valueOf (state, ParamIDs::bassHz)),
      dc (valueOf (state, ParamIDs::dc))
{
}

StereoChainParams ParameterSnapshot::read() const noexcept
{
    // The loads are separate, so a change arriving midway can pair new values with old ones.
    StereoChainParams p;
    p.gainDb = gain.load();
    // Percent to fraction: pan 25 becomes 0.25, for which the chain scales the left output by
    // 0.75.
    p.pan = pan.load() * 0.01f;
    p.width = width.load() * 0.01f;
    p.invertL = isOn (invertL);
    p.invertR = isOn (invertR);
    p.swap = isOn (swap);
    p.mono = isOn (mono);
    p.bassMono = isOn (bassMono);
    p.bassHz = bassHz.load();
    p.dc = isOn (dc);
    return p;
}
