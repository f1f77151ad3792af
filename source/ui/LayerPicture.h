#pragma once

#include <juce_graphics/juce_graphics.h>

// A picture of what some drawing left in an area, drawn back one pixel to one. Where the
// picture is opaque it is kept without an alpha channel, so drawing it there copies the pixels
// instead of blending them; the rest (such as the anti-aliased edges of shapes) is blended as
// drawn, which over a cleared area leaves exactly the pixels of the picture.
class LayerPicture
{
public:
    LayerPicture() = default;

    // picture: ARGB, its top-left pixel belonging at origin.
    LayerPicture (const juce::Image& picture, juce::Point<int> origin);

    bool isValid() const { return whole.isValid(); }

    // Draws it at its origin, in a context that neither scales nor rotates.
    void draw (juce::Graphics&) const;

private:
    juce::Image whole, opaquePart;
    juce::Rectangle<int> opaqueArea;   // in the picture's own coordinates
    juce::Point<int> origin;
};
