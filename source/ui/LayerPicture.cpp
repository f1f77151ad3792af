/*
 * Splits a picture once, at construction, so that each draw can copy its opaque part and blend
 * only the rest. The search returns a rectangle in the picture's own coordinates, the constructor
 * cuts that part out, and draw shifts both by the origin. The two draws must not overlap, so the
 * second excludes what the first covered.
 */
#include "LayerPicture.h"

namespace
{
    // The largest rectangle whose pixels are all opaque, found by trimming rows and columns
    // that hold a pixel that is not from its edges; empty when none is left.
    juce::Rectangle<int> opaqueInterior (const juce::Image& picture)
    {
        const juce::Image::BitmapData data (picture, juce::Image::BitmapData::readOnly);
        const auto opaque = [&data] (juce::Rectangle<int> r)
        {
            for (int y = r.getY(); y < r.getBottom(); ++y)
                for (int x = r.getX(); x < r.getRight(); ++x)
                    if (data.getPixelColour (x, y).getAlpha() != 0xff)
                        return false;
            return true;
        };

        auto area = picture.getBounds();
        // Each turn removes one edge row or column, so the loop ends. Four opaque edges say
        // nothing of the inside: a transparent hole in the middle passes them, which is why the
        // whole area is tested before it is returned.
        while (! area.isEmpty())
        {
            if (! opaque (area.withHeight (1)))
                area.removeFromTop (1);
            else if (! opaque (area.withTop (area.getBottom() - 1)))
                area.removeFromBottom (1);
            else if (! opaque (area.withWidth (1)))
                area.removeFromLeft (1);
            else if (! opaque (area.withLeft (area.getRight() - 1)))
                area.removeFromRight (1);
            else
                return opaque (area) ? area : juce::Rectangle<int>();
        }
        return {};
    }
}

LayerPicture::LayerPicture (const juce::Image& picture, juce::Point<int> pictureOrigin)
    : whole (picture), opaqueArea (opaqueInterior (picture)), origin (pictureOrigin)
{
    // With no opaque area this image stays invalid, which draw takes as nothing to copy.
    if (! opaqueArea.isEmpty())
        opaquePart = picture.getClippedImage (opaqueArea).convertedToFormat (juce::Image::RGB);
}

void LayerPicture::draw (juce::Graphics& g) const
{
    // The context's opacity also applies to images, so one left by earlier drawing would fade the
    // picture. It is set before the state is saved, so the caller's context keeps it afterwards.
    g.setOpacity (1.0f);
    if (opaquePart.isValid())
    {
        const auto at = opaqueArea.getPosition() + origin;
        g.drawImageAt (opaquePart, at.x, at.y);
    }

    const juce::Graphics::ScopedSaveState outsideTheOpaquePart (g);
    g.excludeClipRegion (opaqueArea + origin);
    g.drawImageAt (whole, origin.x, origin.y);
}
