/*
 * Defines the ranges, steps and defaults of the parameters, with one helper for floats and one for
 * switches, and returns them as the layout a parameter tree is built from.
 */
#include "ParamIDs.h"
#include "TamskZunbelProcessor.h"

namespace
{
    constexpr int versionHint = 1;

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const juce::String& id, const juce::String& name,
                                                          float start, float end, float step, float skew,
                                                          float defaultValue, const juce::String& label)
    {
        auto attributes = juce::AudioParameterFloatAttributes();
        // Pan passes an empty label and so keeps the attributes' default.
        if (label.isNotEmpty())
            attributes = attributes.withLabel (label);

        // A skew s maps a host position p to start + (end - start) * p^(1/s): with 0.5, the middle
        // of the bass corner's 40 to 400 Hz is 40 + 360 * 0.25 = 130 Hz.
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, versionHint }, name,
                                                            juce::NormalisableRange<float> (start, end, step, skew, false),
                                                            defaultValue, attributes);
    }

    std::unique_ptr<juce::AudioParameterBool> makeSwitch (const juce::String& id, const juce::String& name)
    {
        // Every switch defaults to off.
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, versionHint }, name, false);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout TamskZunbelProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Pan and width are in percent here and ParameterSnapshot::read() scales them by 0.01, so a
    // changed unit must change there too.
    layout.add (makeFloat (ParamIDs::gain, "Gain", -24.0f, 24.0f, 0.1f, 1.0f, 0.0f, "dB"),
                makeFloat (ParamIDs::pan, "Pan", -100.0f, 100.0f, 1.0f, 1.0f, 0.0f, {}),
                makeFloat (ParamIDs::width, "Width", 0.0f, 200.0f, 1.0f, 1.0f, 100.0f, "%"),
                makeSwitch (ParamIDs::invertL, "Invert L"),
                makeSwitch (ParamIDs::invertR, "Invert R"),
                makeSwitch (ParamIDs::swap, "Swap L/R"),
                makeSwitch (ParamIDs::mono, "Mono"),
                makeSwitch (ParamIDs::bassMono, "Bass Mono"),
                makeFloat (ParamIDs::bassHz, "Bass Mono Freq", 40.0f, 400.0f, 1.0f, 0.5f, 120.0f, "Hz"),
                makeSwitch (ParamIDs::dc, "DC Filter"));

    return layout;
}
