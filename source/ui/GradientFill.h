#pragma once

#include <juce_graphics/juce_graphics.h>

// Fills a rounded rectangle with a gradient, leaving every pixel exactly as setGradientFill
// followed by fillRoundedRectangle would. A linear gradient's per-pixel work is only spent on the
// band of rows and columns where its colour changes: where it still holds its first colour, or
// already holds its last, that part is drawn as a plain fill of the colour, or not at all when the
// colour is fully transparent. Radial gradients, and contexts that scale or rotate what they draw,
// take the plain fill.
void fillRoundedRectangleWithGradient (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                       const juce::ColourGradient& gradient);
