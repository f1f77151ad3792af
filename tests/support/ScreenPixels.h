#pragma once

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

// The screen's pixels over an area, as the display server shows them, read through a connection
// of their own (not the framework's), row by row.
inline std::vector<juce::uint32> screenPixels (juce::Rectangle<int> area)
{
    std::vector<juce::uint32> pixels;
    if (Display* display = XOpenDisplay (nullptr))
    {
        if (XImage* image = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                       (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                    pixels.push_back ((juce::uint32) XGetPixel (image, x, y));
            XDestroyImage (image);
        }
        XCloseDisplay (display);
    }
    return pixels;
}

// The same pixels as an opaque image, for comparing pictures (PixelComparison.h).
inline juce::Image screenImage (juce::Rectangle<int> area)
{
    const auto pixels = screenPixels (area);
    if (pixels.size() != (size_t) area.getWidth() * (size_t) area.getHeight())
        return {};
    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour (0xff000000u | pixels[(size_t) (y * area.getWidth() + x)]));
    return image;
}
