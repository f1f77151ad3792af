#pragma once

#include <juce_graphics/juce_graphics.h>

// The plug-in's named colours. The three accents are process-wide variables: every look and feel
// that is constructed writes its theme into them, and all drawing reads their current values.
namespace Palette
{
    inline const juce::Colour background { 0xff06070d };
    inline const juce::Colour panel      { 0xff0d0f18 };
    inline const juce::Colour trough     { 0xff11131a };
    inline const juce::Colour outline    { 0xff7a87a3 };
    inline const juce::Colour text       { 0xffc9d2e0 };
    inline const juce::Colour hot        { 0xffff5a36 };

    extern juce::Colour accent;
    extern juce::Colour accentDeep;
    extern juce::Colour accentSoft;
}

// The accent colours a look and feel hands to the palette.
struct OrvelTheme
{
    juce::Colour accent;
    juce::Colour accentDeep;
    juce::Colour accentSoft;
};
