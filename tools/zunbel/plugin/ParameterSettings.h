#pragma once

#include "plugin/HostedPlugin.h"

// A parameter value given on the command line: "ID=VALUE", or "ID=VALUE@SECONDS" for a change
// during a render. VALUE is what a user types into a host: the number in the parameter's unit
// (the unit itself may follow, as in "90Hz") or on/off for a switch.
struct ParameterSetting
{
    juce::AudioProcessorParameter* parameter = nullptr;
    juce::String id;
    float normalisedValue = 0.0f;   // from the parameter's own text conversion, so limited as in a host
    double seconds = 0.0;

    // Fails with a usage error naming the valid IDs, or describing the values a parameter takes.
    static ParameterSetting parse (const juce::String& text, const HostedPlugin& plugin, bool withTime);

    void apply() const { parameter->setValueNotifyingHost (normalisedValue); }

    // The same setting for the same parameter of another instance of the plug-in.
    ParameterSetting on (const HostedPlugin& plugin) const;
};

std::vector<ParameterSetting> parseSettings (const juce::StringArray& texts, const HostedPlugin& plugin, bool withTime);
