#pragma once

#include "Vst3Plugin.h"

#include <functional>
#include <optional>

// What must hold after any bytes were handed to the module's state entry points, and the states
// the checks start from; shared by the damaged-state tests and the state fuzzer.
namespace state_checks
{
    // Every parameter away from its default, by parameter ID.
    const std::map<juce::String, double>& movedValues();

    // The plug-in's state block ("VC2!", length, text, zero byte) around the given XML text; the
    // length field says the text's size unless another is given.
    vst3_host::Bytes pluginBlock (const juce::String& xml, std::optional<juce::uint32> declaredLength = {});
    // The plug-in's XML for these values by parameter ID (those left out keep their defaults).
    juce::String parametersXml (const std::map<juce::String, double>& values);
    juce::String movedXml();

    Steinberg::Vst::ParamID bypassId (vst3_host::Plugin&);

    // A state the module saves with every parameter moved and the host's bypass on.
    vst3_host::Bytes savedMovedState (vst3_host::Plugin&);

    // Back to every default, the host's bypass off.
    void resetToDefaults (vst3_host::Plugin&);

    bool sameValues (const std::map<juce::String, double>&, const std::map<juce::String, double>&);

    // Empty when all is well; otherwise what is wrong: a parameter outside [0, 1] or not finite
    // as the host sees it, a saved value outside its range or off its step, a missing value, or
    // a block of audio that does not process or comes out not finite.
    std::string problems (vst3_host::Plugin&);

    // The same checks for any format: the values a state holds (missing, outside its range or off
    // its step), and a block of noise through a processing call (not processed, not finite).
    juce::String savedValueProblems (const std::map<juce::String, double>& saved);
    juce::String audioProblems (const std::function<bool (float* left, float* right, int numSamples)>& process);
}
