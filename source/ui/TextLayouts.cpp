/*
 * Draws one line of text from a stored glyph layout, made around the origin on first use and then
 * shifted to the box, so one entry serves wherever the box moves.
 */
#include "TextLayouts.h"

void TextLayouts::draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Justification justification)
{
    if (text.isEmpty() || ! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // The typeface is not in the key: layouts made in one typeface must be cleared before drawing
    // in another.
    const auto font = g.getCurrentFont();
    Key key { text, font.getHeight(), area.getWidth(), area.getHeight(), justification.getFlags() };
    auto found = layouts.find (key);
    if (found == layouts.end())
    {
        juce::GlyphArrangement layout;
        layout.addCurtailedLineOfText (font, text, 0.0f, 0.0f, area.getWidth(), true);
        layout.justifyGlyphs (0, layout.getNumGlyphs(), 0.0f, 0.0f, area.getWidth(), area.getHeight(), justification);
        found = layouts.emplace (std::move (key), std::move (layout)).first;
    }
    found->second.draw (g, juce::AffineTransform::translation (area.getX(), area.getY()));
}
