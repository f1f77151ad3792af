#pragma once

#include <juce_core/juce_core.h>

// The string IDs of the ten parameters. Hosts derive their parameter numbers from these and
// saved projects refer to them: never rename one.
namespace ParamIDs
{
    inline const juce::String gain     { "gain" };
    inline const juce::String pan      { "pan" };
    inline const juce::String width    { "width" };
    inline const juce::String invertL  { "invertL" };
    inline const juce::String invertR  { "invertR" };
    inline const juce::String swap     { "swap" };
    inline const juce::String mono     { "mono" };
    inline const juce::String bassMono { "bassMono" };
    inline const juce::String bassHz   { "bassHz" };
    inline const juce::String dc       { "dc" };
}
