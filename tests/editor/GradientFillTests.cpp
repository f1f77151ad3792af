/*
 * Checks that fillRoundedRectangleWithGradient gives exactly the pixels that setGradientFill
 * followed by fillRoundedRectangle gives. Two copies of one noisy canvas are drawn on, one through
 * each route, and their differing pixels are counted; the count must be 0, with no tolerance. The
 * first test crosses tables of shapes, gradients and context set-ups. The second draws once more
 * after the fill, to compare the fill that each route leaves in the context.
 */
#include "ui/GradientFill.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // A canvas with a different colour in every pixel, so that any blend that differs shows.
    juce::Image noisyCanvas (int width, int height)
    {
        // Built once and then shared; the fixed seed gives the same noise on every run, so a
        // failure can be repeated.
        static const juce::Image noise = []
        {
            // A software image is asked for explicitly, so drawing goes through JUCE's own
            // renderer and not the platform's.
            juce::Image image (juce::Image::ARGB, 840, 430, false, juce::SoftwareImageType());
            juce::Random random (7);
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    pixels.setPixelColour (x, y, juce::Colour ((juce::uint32) random.nextInt() | 0xff000000u));
            return image;
        }();
        // A clipped image shares its pixels with the source. Without the copy, the first fill
        // would draw into the static noise and spoil every later canvas. Sizes beyond 840 x 430
        // would be cut to the noise's bounds.
        return noise.getClippedImage ({ width, height }).createCopy();
    }

    // Walks the bounds of a, so b must be at least as large.
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly), pb (b, juce::Image::BitmapData::readOnly);
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;
        return count;
    }

    struct GradientCase
    {
        const char* name;
        // Takes the shape's area, so that the end points follow each shape the gradient is paired
        // with.
        std::function<juce::ColourGradient (juce::Rectangle<float>)> make;
    };

    const juce::Colour dark { 0xff14161f }, light { 0xff1c1f2b };

    const GradientCase gradients[] {
        { "vertical, last colour held from 0.6", [] (juce::Rectangle<float> b)
          {
              // The stop at 0.6 repeats the end colour, which leaves a plain stretch: in an area
              // 420 high, everything from 252 down is dark.
              juce::ColourGradient g (light, b.getX(), b.getY(), dark, b.getX(), b.getBottom(), false);
              g.addColour (0.6, dark);
              return g;
          } },
        { "diagonal band between transparent ends", [] (juce::Rectangle<float> b)
          {
              juce::ColourGradient g (juce::Colours::transparentWhite, b.getX(), b.getY(),
                                      juce::Colours::transparentWhite, b.getRight(), b.getBottom(), false);
              // Nothing is visible before 0.42 or after 0.58; only the faint white band between
              // them changes the canvas.
              g.addColour (0.42, juce::Colours::transparentWhite);
              g.addColour (0.5, juce::Colours::white.withAlpha (0.05f));
              g.addColour (0.58, juce::Colours::transparentWhite);
              return g;
          } },
        { "diagonal pointing up and left, opaque ends held", [] (juce::Rectangle<float> b)
          {
              juce::ColourGradient g (juce::Colours::red, b.getRight(), b.getBottom(), juce::Colours::blue, b.getX(), b.getY(), false);
              g.addColour (0.3, juce::Colours::red);
              g.addColour (0.7, juce::Colours::blue);
              return g;
          } },
        { "horizontal, changing in the middle", [] (juce::Rectangle<float> b)
          {
              juce::ColourGradient g (juce::Colours::black, b.getX(), b.getY(), juce::Colours::white, b.getRight(), b.getY(), false);
              g.addColour (0.45, juce::Colours::black);
              g.addColour (0.55, juce::Colours::white);
              return g;
          } },
        { "nearly vertical", [] (juce::Rectangle<float> b)
          {
              // The half pixel of sideways shift keeps the axis from being exactly vertical, so
              // colours also vary slightly along a row.
              juce::ColourGradient g (light, b.getX() + 3.0f, b.getY(), dark, b.getX() + 3.5f, b.getBottom(), false);
              g.addColour (0.5, dark);
              return g;
          } },
        { "end points outside the area", [] (juce::Rectangle<float> b)
          {
              // The end points are fixed distances from the centre. In the shape 3 wide at x = 40,
              // the end lies at x = 56.5, past the right edge at 43; in the 820 x 420 one both
              // ends lie well inside.
              juce::ColourGradient g (juce::Colours::orange, b.getCentreX(), b.getCentreY() - 20.0f,
                                      juce::Colours::darkblue, b.getCentreX() + 15.0f, b.getCentreY() + 25.0f, false);
              return g;
          } },
        { "translucent first colour, opaque last", [] (juce::Rectangle<float> b)
          {
              // Down to 0.4 the noise shows through, so the result there depends on blending; from
              // there on dark covers it.
              juce::ColourGradient g (juce::Colours::white.withAlpha (0.3f), b.getX(), b.getY(), dark, b.getX(), b.getBottom(), false);
              g.addColour (0.2, juce::Colours::white.withAlpha (0.3f));
              g.addColour (0.4, dark);
              return g;
          } },
        { "two colours only", [] (juce::Rectangle<float> b)
          {
              return juce::ColourGradient (light, b.getX(), b.getY(), dark, b.getRight(), b.getBottom(), false);
          } },
        { "radial", [] (juce::Rectangle<float> b)
          {
              // For a radial gradient the second point sets the radius, here the distance from
              // centre to corner: about 461 for 820 x 420, with dark from about 230 outwards.
              juce::ColourGradient g (light, b.getCentreX(), b.getCentreY(), dark, b.getRight(), b.getBottom(), true);
              g.addColour (0.5, dark);
              return g;
          } },
    };

    // What the context has been set up with before the fill: its clip and its transform.
    struct ContextCase
    {
        const char* name;
        std::function<void (juce::Graphics&)> prepare;
    };

    // Applied to a fresh context before the fill, and identically for both routes. The upward
    // shift by 3 and the scaling push parts of some shapes off the canvas: 820 x 1.5 is 1230,
    // against a width of 840.
    const ContextCase contexts[] {
        { "whole canvas", [] (juce::Graphics&) {} },
        { "a repaint of two areas", [] (juce::Graphics& g)
          {
              juce::RectangleList<int> areas;
              areas.add ({ 16, 289, 687, 120 });
              areas.add ({ 730, 40, 30, 300 });
              g.reduceClipRegion (areas);
          } },
        { "a clip crossing the gradient", [] (juce::Graphics& g) { g.reduceClipRegion (300, 0, 123, 419); } },
        { "moved by a whole number of pixels", [] (juce::Graphics& g) { g.setOrigin ({ 5, -3 }); } },
        { "scaled by 1.5", [] (juce::Graphics& g) { g.addTransform (juce::AffineTransform::scale (1.5f)); } },
    };
}

TEST (GradientFill, LeavesEveryPixelAsThePlainGradientFillDoes)
{
    // Besides whole-pixel areas there are fractional edges, a shape narrower than its corner size,
    // very large corners and square ones.
    const std::pair<juce::Rectangle<float>, float> shapes[] {
        { { 0.0f, 0.0f, 820.0f, 420.0f }, 14.0f }, { { 0.0f, 0.0f, 720.0f, 380.0f }, 14.0f },
        { { 10.5f, 7.25f, 300.3f, 200.7f }, 14.0f }, { { 40.0f, 30.0f, 3.0f, 250.0f }, 14.0f },
        { { 20.0f, 10.0f, 600.0f, 400.0f }, 90.0f }, { { 5.7f, 3.2f, 400.6f, 123.1f }, 0.0f },
    };

    // 6 shapes, 9 gradients and 5 contexts make 270 comparisons.
    for (const auto& [area, cornerSize] : shapes)
        for (const auto& gradientCase : gradients)
            for (const auto& context : contexts)
            {
                const auto gradient = gradientCase.make (area);
                // The copy is taken before anything is drawn, so both routes start from identical
                // pixels.
                auto plain = noisyCanvas (840, 430), split = plain.createCopy();
                {
                    // The inner scope ends the context, and with it any pending drawing, before
                    // the pixels are read.
                    juce::Graphics g (plain);
                    context.prepare (g);
                    g.setGradientFill (gradient);
                    g.fillRoundedRectangle (area, cornerSize);
                }
                {
                    juce::Graphics g (split);
                    context.prepare (g);
                    fillRoundedRectangleWithGradient (g, area, cornerSize, gradient);
                }
                EXPECT_EQ (differingPixels (plain, split), 0)
                    << gradientCase.name << ", " << context.name << ", area " << area.toString() << ", corners " << cornerSize;
            }
}

TEST (GradientFill, LeavesTheGradientAsTheContextsFill)
{
    // What is drawn next with the context's current fill looks as it would after a plain fill.
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);
    // Relies on the vertical gradient being first in the table. Here it turns plain at row 60, so
    // the later rectangle, rows 20 to 79, covers both the changing and the held part.
    const auto gradient = gradients[0].make (area);
    auto plain = noisyCanvas (200, 100), split = plain.createCopy();
    {
        juce::Graphics g (plain);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (area, 14.0f);
        g.fillRect (20, 20, 160, 60);
    }
    {
        juce::Graphics g (split);
        fillRoundedRectangleWithGradient (g, area, 14.0f, gradient);
        // Sets no fill of its own: a different colour, or a gradient with other stops, left behind
        // by the call above would show here.
        g.fillRect (20, 20, 160, 60);
    }
    EXPECT_EQ (differingPixels (plain, split), 0);
}
