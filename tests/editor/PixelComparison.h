#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// Compares an area of one image, pixel by pixel, with the same-sized area of another that starts
// at expectedOrigin. Every channel, alpha included, may differ by at most the tolerance. Names
// the first few pixels that differ and how many do.
inline ::testing::AssertionResult samePixels (const juce::Image& actual, juce::Rectangle<int> area,
                                              const juce::Image& expected, juce::Point<int> expectedOrigin,
                                              int tolerance = 0)
{
    const auto offset = expectedOrigin - area.getPosition();
    int differing = 0, largest = 0;
    juce::String examples;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x + offset.x, y + offset.y);
            const int d = std::max ({ std::abs (a.getAlpha() - e.getAlpha()), std::abs (a.getRed() - e.getRed()),
                                      std::abs (a.getGreen() - e.getGreen()), std::abs (a.getBlue() - e.getBlue()) });
            if (d <= tolerance)
                continue;
            largest = std::max (largest, d);
            if (differing++ < 6)
                examples << " (" << x << ", " << y << ") " << a.toDisplayString (true) << " not " << e.toDisplayString (true) << ";";
        }

    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels of " << area.toString() << " differ, by up to "
                                         << largest << ":" << examples;
}
