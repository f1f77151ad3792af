/*
 * Holds the accents' starting values, used until a theme replaces them.
 */
#include "Palette.h"

namespace Palette
{
    juce::Colour accent     { 0xffa6f0ff };
    juce::Colour accentDeep { 0xff3d7bff };
    juce::Colour accentSoft { 0xff7fa8ff };
}
