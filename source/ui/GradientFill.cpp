#include "GradientFill.h"

#include <algorithm>
#include <cmath>

namespace
{
    // A colour that a plain fill reproduces exactly where the gradient holds it: an opaque one
    // blends to the same pixels, and a transparent one draws nothing either way.
    bool isPlain (juce::Colour colour) { return colour.isOpaque() || colour.isTransparent(); }

    // The positions along the gradient (0 at point1, 1 at point2) between which its colour
    // changes; before them it holds its first colour and after them its last.
    juce::Range<double> changingPart (const juce::ColourGradient& gradient)
    {
        const int last = gradient.getNumColours() - 1;
        const auto first = gradient.getColour (0), final = gradient.getColour (last);

        double start = 0.0, end = 1.0;
        for (int i = 1; i <= last && gradient.getColour (i) == first; ++i)
            start = gradient.getColourPosition (i);
        for (int i = last - 1; i >= 0 && gradient.getColour (i) == final; --i)
            end = gradient.getColourPosition (i);

        return { start, std::max (start, end) };
    }

    // The parts of the area's pixels that lie before, within and after a range of positions along
    // a linear gradient, in strips of a few rows. Each strip's middle part is widened so that it
    // holds every pixel of the range whatever row of the strip it is on.
    struct Regions
    {
        juce::RectangleList<int> before, within, after;
    };

    Regions splitAlong (const juce::ColourGradient& gradient, juce::Range<double> range, juce::Rectangle<int> bounds)
    {
        const auto p1 = gradient.point1.toDouble();
        const auto axis = (gradient.point2 - gradient.point1).toDouble();
        const double lengthSquared = axis.x * axis.x + axis.y * axis.y;
        const auto positionOfRow = [&] (double y) { return (y - p1.y) * axis.y / lengthSquared; };
        const auto xAt = [&] (double position, double y) { return p1.x + (position * lengthSquared - (y - p1.y) * axis.y) / axis.x; };

        constexpr int stripHeight = 8;
        Regions regions;
        for (int y = bounds.getY(); y < bounds.getBottom(); y += stripHeight)
        {
            const auto strip = bounds.withY (y).withHeight (std::min (stripHeight, bounds.getBottom() - y));

            // A vertical gradient has one position per row.
            if (std::abs (axis.x) < 1.0e-3)
            {
                const double a = positionOfRow (strip.getY()), b = positionOfRow (strip.getBottom());
                if (std::max (a, b) < range.getStart())
                    regions.before.add (strip);
                else if (std::min (a, b) > range.getEnd())
                    regions.after.add (strip);
                else
                    regions.within.add (strip);
                continue;
            }

            const double xs[] { xAt (range.getStart(), strip.getY()), xAt (range.getStart(), strip.getBottom()),
                                xAt (range.getEnd(), strip.getY()), xAt (range.getEnd(), strip.getBottom()) };
            const auto [lowest, highest] = std::minmax_element (std::begin (xs), std::end (xs));
            const auto clampX = [&] (double x) { return (int) juce::jlimit ((double) strip.getX(), (double) strip.getRight(), x); };
            const int left = clampX (std::floor (*lowest) - 1.0), right = clampX (std::ceil (*highest) + 1.0);

            regions.within.add (strip.withLeft (left).withRight (right));
            auto& leftSide = axis.x > 0.0 ? regions.before : regions.after;
            auto& rightSide = axis.x > 0.0 ? regions.after : regions.before;
            leftSide.add (strip.withRight (left));
            rightSide.add (strip.withLeft (right));
        }
        return regions;
    }

    // The pixels that a rounded rectangle covers entirely: the cross between its corners.
    juce::RectangleList<int> coveredEntirely (juce::Rectangle<float> area, float cornerSize)
    {
        // One pixel more than the corner's radius keeps clear of wherever the curve is flattened.
        const float corner = std::min ({ cornerSize, area.getWidth() * 0.5f, area.getHeight() * 0.5f }) + 1.0f;
        const auto inner = [] (juce::Rectangle<float> r)
        {
            const int left = (int) std::ceil (r.getX()), top = (int) std::ceil (r.getY());
            const int right = (int) std::floor (r.getRight()), bottom = (int) std::floor (r.getBottom());
            return juce::Rectangle<int>::leftTopRightBottom (left, top, std::max (left, right), std::max (top, bottom));
        };

        juce::RectangleList<int> covered;
        covered.add (inner (area.reduced (0.0f, corner)));
        covered.add (inner (area.reduced (corner, 0.0f)));
        return covered;
    }

    // Pixels that one fill draws: the gradient itself, or the plain colour it holds there.
    struct Part
    {
        juce::RectangleList<int> pixels;
        juce::Colour colour;
        bool isGradient = false;

        bool isDrawn() const { return ! pixels.isEmpty() && (isGradient || ! colour.isTransparent()); }
    };

    bool reachesColumn (juce::Graphics& g, const Part& part, juce::Rectangle<int> column)
    {
        for (const auto& r : part.pixels)
            if (const auto piece = r.getIntersection (column); ! piece.isEmpty() && g.clipRegionIntersects (piece))
                return true;
        return false;
    }

    // The renderer works out a shape's coverage within the bounds of the clip, and where the shape
    // reaches past the right edge of those bounds, the last column comes out a little less covered.
    // A part filled under its own smaller clip must therefore end on the same right edge as the
    // whole clip does. To get there, pixels outside the shape may be added to any part (nothing is
    // drawn there), and any pixel may move to the gradient's part. Returns false if the parts cannot
    // be made to match the plain fill.
    bool matchRightEdge (juce::Graphics& g, juce::Rectangle<int> clipBounds, juce::Rectangle<int> shapeBounds,
                         Part& within, Part& before, Part& after)
    {
        Part* const parts[] { &within, &before, &after };

        if (clipBounds.getRight() > shapeBounds.getRight())
        {
            const auto beyondShape = clipBounds.withLeft (shapeBounds.getRight());
            for (auto* part : parts)
                if (part->isDrawn())
                    part->pixels.add (beyondShape);
            return true;
        }

        const auto lastColumn = clipBounds.withLeft (clipBounds.getRight() - 1);
        for (auto* part : parts)
            if (part->isDrawn())
            {
                part->pixels.add (lastColumn.withBottom (shapeBounds.getY()));
                part->pixels.add (lastColumn.withTop (shapeBounds.getBottom()));
            }

        for (auto* end : { &before, &after })
            if (end->isDrawn() && ! reachesColumn (g, *end, lastColumn))
            {
                within.pixels.add (end->pixels);
                end->pixels.clear();
            }

        if (within.pixels.isEmpty() || reachesColumn (g, within, lastColumn))
            return true;

        // Transparent ends draw nothing, so their pixels in the last column can go to the gradient.
        for (auto* end : { &before, &after })
            if (! end->isDrawn())
                for (const auto& r : end->pixels)
                    within.pixels.add (r.getIntersection (lastColumn));

        return reachesColumn (g, within, lastColumn);
    }
}

void fillRoundedRectangleWithGradient (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize,
                                       const juce::ColourGradient& gradient)
{
    const auto fill = [&] (const juce::FillType& fillType)
    {
        g.setFillType (fillType);
        g.fillRoundedRectangle (area, cornerSize);
    };

    const auto axis = gradient.point2 - gradient.point1;
    const double length = std::hypot ((double) axis.x, (double) axis.y);
    const auto changing = changingPart (gradient);
    const auto first = gradient.getColour (0), last = gradient.getColour (gradient.getNumColours() - 1);
    const auto clipBounds = g.getClipBounds();
    const auto shapeBounds = area.getSmallestIntegerContainer();
    const auto bounds = shapeBounds.getIntersection (clipBounds);

    const bool plainFillOnly = gradient.isRadial || length < 1.0 || bounds.isEmpty()
                            || ! (isPlain (first) || isPlain (last))
                            || (changing.getStart() <= 0.0 && changing.getEnd() >= 1.0)
                            || ! juce::exactlyEqual (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    if (plainFillOnly)
        return fill (gradient);

    // Three pixels of slack along the gradient on each side of its changing part cover where the
    // renderer's colour table puts each stop.
    const double slack = 3.0 / length;
    auto regions = splitAlong (gradient, { changing.getStart() - slack, changing.getEnd() + slack }, bounds);

    Part within { std::move (regions.within), {}, true };
    Part before { std::move (regions.before), first }, after { std::move (regions.after), last };
    // Each end that draws hands pixels over to the gradient: a translucent one all of them, and an
    // opaque one those the shape covers only partly, which a plain fill rounds differently from the
    // gradient. A transparent end draws nothing and keeps its pixels.
    const auto covered = coveredEntirely (area, cornerSize);
    for (auto* end : { &before, &after })
    {
        if (end->colour.isTransparent())
            continue;

        auto handedOver = end->pixels;
        if (end->colour.isOpaque())
        {
            handedOver.subtract (covered);
            end->pixels.clipTo (covered);
        }
        else
        {
            end->pixels.clear();
        }
        within.pixels.add (handedOver);
    }

    if (! matchRightEdge (g, clipBounds, shapeBounds, within, before, after))
        return fill (gradient);

    for (const auto* part : { &within, &before, &after })
        if (part->isDrawn())
        {
            juce::Graphics::ScopedSaveState saved (g);
            if (g.reduceClipRegion (part->pixels))
                fill (part->isGradient ? juce::FillType (gradient) : juce::FillType (part->colour));
        }

    // Leave the context's fill as the plain fill would have.
    g.setGradientFill (gradient);
}
