/*
 * Draws a segmented level from two public fields, which the owner writes directly. Nothing here
 * notices a write, so the owner must also ask for the repaint. The readout for assistive
 * technology uses the same fields at the time it is asked.
 */
#include "OrvelLadderMeter.h"

#include "AccessibleReadout.h"
#include "Palette.h"

namespace
{
    constexpr int numSegments = 16;
}

// Every paint covers the whole meter in black first, so nothing behind it needs repainting.
OrvelLadderMeter::OrvelLadderMeter() { setOpaque (true); }
OrvelLadderMeter::~OrvelLadderMeter() = default;

int OrvelLadderMeter::litSegments (float level)
{
    // Each segment stands for 3 dB, rounded to the nearest: -24 lights 8, -46 gives 0.67 and
    // lights 1, and the initial -100 is limited to 0.
    const float x = juce::jlimit (0.0f, 1.0f, (level + 48.0f) / 48.0f);
    return juce::roundToInt (x * (float) numSegments);
}

void OrvelLadderMeter::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    const int lit = litSegments (levelDb);
    const auto bounds = getLocalBounds();
    // Takes out the 15 one-pixel gaps before dividing: a height of 111 gives segments of 6, the
    // lowest at y 105 and the highest at 0. Leftover pixels stay black at the top. Below a height
    // of 31 the minimum of 1 applies, and the highest segments run off the top.
    const int segmentHeight = std::max (1, (bounds.getHeight() - (numSegments - 1)) / numSegments);

    for (int i = 0; i < numSegments; ++i)
    {
        const juce::Rectangle<int> segment (bounds.getX(),
                                            bounds.getY() + bounds.getHeight() + 1 - (i + 1) * (segmentHeight + 1),
                                            bounds.getWidth(), segmentHeight);
        // Colour goes by a segment's place and not by the level, so a loud signal leaves the lower
        // segments in the accent colour.
        if (i >= lit)
            g.setColour (Palette::outline.withAlpha (0.15f));
        else if (i >= 14)
            g.setColour (Palette::hot);
        else if (i >= 11)
            g.setColour (juce::Colours::yellow);
        else
            g.setColour (Palette::accent);
        g.fillRect (segment);
    }
}

juce::String OrvelLadderMeter::levelText() const
{
    return channel + " " + juce::String (levelDb, 1) + " dB";
}

std::unique_ptr<juce::AccessibilityHandler> OrvelLadderMeter::createAccessibilityHandler()
{
    return makeReadoutHandler (*this, { [this] { return (double) levelDb; }, [this] { return levelText(); } });
}
