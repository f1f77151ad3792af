#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>
#include <tuple>

// Texts in one typeface laid out once and then drawn as Graphics::drawText draws them (a single
// line, an ellipsis when too long): the same layout drawn at the same place, so the same pixels,
// without looking it up in the framework's shared cache on every paint or laying it out again
// when that cache has let it go. Layouts are kept by text, font height, box size and
// justification until cleared.
class TextLayouts
{
public:
    // Draws with the context's current font and colour.
    void draw (juce::Graphics&, const juce::String& text, juce::Rectangle<float> area, juce::Justification);

    void clear() { layouts.clear(); }

private:
    struct Key
    {
        juce::String text;
        float fontHeight, width, height;
        int justification;

        bool operator< (const Key& other) const
        {
            return std::tie (fontHeight, width, height, justification, text)
                 < std::tie (other.fontHeight, other.width, other.height, other.justification, other.text);
        }
    };

    std::map<Key, juce::GlyphArrangement> layouts;
};
