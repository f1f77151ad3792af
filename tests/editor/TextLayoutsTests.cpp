/*
 * Draws each sample text with Graphics::drawText and with a TextLayouts object onto two images
 * prepared in the same way, then compares them with samePixels. One TextLayouts object serves both
 * rounds: round 0 shows it each text for the first time, round 1 repeats the same calls on it. The
 * tolerance stays at its default of 0, so one channel one level off is enough to fail.
 */
#include "EditorAccess.h"
#include "PixelComparison.h"
#include "ui/TextLayouts.h"

#include <gtest/gtest.h>

// Kept layouts draw what drawText draws, bit for bit, the first time and from the kept layout,
// for texts that fit, that need an ellipsis, at places off the pixel grid, in each justification.
TEST (TextLayouts, DrawWhatDrawTextDraws)
{
    OrvelLookAndFeel lnf ({ juce::Colour (0xff7fffd4), juce::Colour (0xff2bb59b), juce::Colour (0xff5ed6bc) });
    struct Case { const char* text; float height; juce::Rectangle<float> area; juce::Justification justification; };
    const Case cases[] {
        { "CORRELACI\xc3\x93N -0.37", 14.0f, { 32.0f, 354.0f, 150.0f, 30.0f }, juce::Justification::centredLeft },
        { "CORRELACI\xc3\x93N 1.00", 14.0f, { 32.0f, 354.0f, 60.0f, 30.0f }, juce::Justification::centredLeft },
        { "-1", 13.0f, { 188.25f, 354.5f, 496.0f, 30.0f }, juce::Justification::centredLeft },
        { "+1", 13.0f, { 188.25f, 354.5f, 496.0f, 30.0f }, juce::Justification::centredRight },
        { "L    R", 13.0f, { 718.0f, 368.0f, 70.0f, 16.0f }, juce::Justification::centred },
        { "", 13.0f, { 10.0f, 10.0f, 50.0f, 16.0f }, juce::Justification::centred },
    };

    // Made outside the loop, because a new object in each round would make every draw a first one.
    TextLayouts layouts;
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases)
        {
            juce::Image expected (juce::Image::ARGB, 820, 420, true), actual (juce::Image::ARGB, 820, 420, true);
            for (auto* image : { &expected, &actual })
            {
                juce::Graphics g (*image);
                // The fill is opaque on both images, so the smoothed edges of the glyphs blend
                // with the same colour.
                g.fillAll (juce::Colour (0xff181b26));
                g.setColour (Palette::outline);
                g.setFont (lnf.getDisplayFont (c.height));
                if (image == &expected)
                    g.drawText (juce::String::fromUTF8 (c.text), c.area, c.justification, true);
                else
                    layouts.draw (g, juce::String::fromUTF8 (c.text), c.area, c.justification);
            }
            EXPECT_TRUE (samePixels (actual, expected.getBounds(), expected, {})) << c.text << ", round " << round;
        }
}
