#include "check/CheckPicture.h"

#include "Metering.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
    constexpr float lowestDb = -60.0f;
}

CheckPicture::CheckPicture (juce::int64 frames)
    : framesPerColumn (std::max<juce::int64> (1, (frames + columns - 1) / columns)),
      stretches ((size_t) columns),
      grid ((size_t) (gridSize * gridSize), 0)
{
}

void CheckPicture::add (const juce::AudioBuffer<float>& audio, int numSamples)
{
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (1);
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        auto& column = stretches[(size_t) std::min<juce::int64> (columns - 1, position / framesPerColumn)];
        const double l = left[i], r = right[i];
        column.used = true;
        column.peak[0] = std::max (column.peak[0], std::abs (left[i]));
        column.peak[1] = std::max (column.peak[1], std::abs (right[i]));
        column.lr += l * r;
        column.ll += l * l;
        column.rr += r * r;

        // Side across (left to the left), mid upwards; full scale reaches the grid's edge.
        const auto x = (int) std::floor (((l - r) * 0.5 + 1.0) * 0.5 * gridSize);
        const auto y = (int) std::floor (((l + r) * 0.5 + 1.0) * 0.5 * gridSize);
        if (x >= 0 && x < gridSize && y >= 0 && y < gridSize)
            ++grid[(size_t) (y * gridSize + x)];
    }
}

juce::Rectangle<int> CheckPicture::levelsArea()      { return { 40, 40, columns, 250 }; }
juce::Rectangle<int> CheckPicture::correlationArea() { return { 40, 320, columns, 250 }; }
juce::Rectangle<int> CheckPicture::goniometerArea()  { return { 880, 70, 300, 300 }; }

juce::Image CheckPicture::draw (const juce::String& title) const
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    g.setColour (Palette::text);
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (title, 40, 0, width - 80, 20, juce::Justification::centredLeft);

    for (const auto& area : { levelsArea(), correlationArea(), goniometerArea() })
    {
        g.setColour (Palette::panel);
        g.fillRect (area);
    }

    // Levels: each channel's peak in its column, the left in the upper half and the right in the
    // lower, each from -60 dB at the bottom of its half to 0 dB at the top.
    const auto levels = levelsArea();
    g.setFont (juce::FontOptions (12.0f));
    g.setColour (Palette::outline);
    g.drawText ("peak, L above, R below, -60 to 0 dB", levels.getX(), levels.getY() - 18, 300, 16, juce::Justification::centredLeft);
    const auto halfHeight = levels.getHeight() / 2;
    const juce::Colour channelColours[] { Palette::accent, Palette::accentDeep };
    for (int channel = 0; channel < 2; ++channel)
    {
        g.setColour (channelColours[channel]);
        const auto base = levels.getY() + halfHeight * (channel + 1);
        for (int x = 0; x < columns; ++x)
        {
            const auto& column = stretches[(size_t) x];
            const auto db = juce::jlimit (lowestDb, 0.0f, juce::Decibels::gainToDecibels (column.peak[channel]));
            const auto bar = (int) std::round ((db - lowestDb) / -lowestDb * (float) (halfHeight - 2));
            if (column.used && bar > 0)
                g.fillRect (levels.getX() + x, base - bar, 1, bar);
        }
    }

    // Correlation: from -1 at the bottom to +1 at the top, below zero in the warning colour.
    const auto correlation = correlationArea();
    g.setColour (Palette::outline);
    g.drawText ("correlation, -1 to +1", correlation.getX(), correlation.getY() - 18, 300, 16, juce::Justification::centredLeft);
    const auto zero = correlation.getCentreY();
    for (int x = 0; x < columns; ++x)
    {
        const auto& column = stretches[(size_t) x];
        if (! column.used)
            continue;
        const auto c = (float) Metering::correlation (column.lr, column.ll, column.rr);
        const auto y = zero - (int) std::round (c * (float) correlation.getHeight() * 0.5f);
        g.setColour (c < 0.0f ? Palette::hot : Palette::accentSoft);
        g.fillRect (correlation.getX() + x, std::min (y, zero), 1, std::max (1, std::abs (y - zero)));
    }
    g.setColour (Palette::outline);
    g.drawHorizontalLine (zero, (float) correlation.getX(), (float) correlation.getRight());

    // Goniometer: how often each point of the side/mid plane was visited, on a log scale.
    const auto gonio = goniometerArea();
    g.setColour (Palette::outline);
    g.drawText ("goniometer: mid up, side across", gonio.getX(), gonio.getY() - 18, 300, 16, juce::Justification::centredLeft);
    g.setColour (Palette::outline.withAlpha (0.5f));
    g.drawVerticalLine (gonio.getCentreX(), (float) gonio.getY(), (float) gonio.getBottom());
    std::uint32_t most = 1;
    for (const auto count : grid)
        most = std::max (most, count);
    const auto scale = (float) gonio.getWidth() / gridSize;
    for (int y = 0; y < gridSize; ++y)
        for (int x = 0; x < gridSize; ++x)
            if (const auto count = grid[(size_t) (y * gridSize + x)]; count > 0)
            {
                const auto density = std::log1p ((float) count) / std::log1p ((float) most);
                g.setColour (Palette::accent.withAlpha (0.25f + 0.75f * density));
                g.fillRect (juce::Rectangle<float> ((float) gonio.getX() + (float) x * scale,
                                                    (float) gonio.getBottom() - (float) (y + 1) * scale, scale, scale));
            }
    return image;
}
