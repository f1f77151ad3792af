/*
 * Condenses audio, fed block by block, into a fixed number of time columns and a density grid of
 * left against right, then paints both as one image. The constructor settles how many frames a
 * column covers, and add() walks a running frame position through the columns, so blocks must
 * arrive in file order without gaps. Flat tops come from a separate detector through
 * markFlatTops(), which has to run before draw() for them to show. Since draw() works from the
 * stored sums, peaks and flags alone, memory does not grow with the length of the file.
 */
#include "check/CheckPicture.h"

#include "Metering.h"
#include "check/CheckMeasurement.h"
#include "check/FlatTops.h"
#include "ui/Palette.h"

#include <cmath>

namespace
{
    // Bottom of the level scale. It must stay below zero, because its negation is the divisor that
    // maps decibels to pixels.
    constexpr float lowestDb = -60.0f;

    // A tick every so many seconds: the first step that leaves at most ten of them.
    double tickSeconds (double seconds)
    {
        // Must stay in ascending order, as the first match wins: 95 s skips 5 (19 steps) and takes
        // 10 (9.5 steps). The tick at zero comes on top of these.
        for (const auto step : { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 })
            if (seconds / step <= 10.0)
                return step;
        // Reached above ten hours, where even hourly ticks would exceed ten steps.
        return 7200.0;
    }

    juce::String secondsLabel (double seconds, double step)
    {
        return juce::String (seconds, step < 1.0 ? 1 : 0) + " s";
    }

    void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box, juce::Justification where)
    {
        g.drawText (text, box, where, false);
    }
}

// The division rounds up so that the announced frames fit into the columns: with 800 columns, say,
// 1,000,000 frames give 1250 each and 1,000,001 give 1251. The minimum of 1 keeps columnAt() from
// dividing by zero for an empty file. A file shorter than the column count leaves the columns at
// the end without frames. The limit is turned from decibels into a linear gain (-1 dB becomes
// about 0.891) because add() compares it with linear peaks.
CheckPicture::CheckPicture (juce::int64 frames, double sampleRate, double truePeakLimitDb)
    : framesPerStretch (std::max<juce::int64> (1, (frames + columns - 1) / columns)),
      rate (sampleRate),
      truePeakLimit (std::pow (10.0, truePeakLimitDb / 20.0)),
      totalFrames (frames),
      stretches ((size_t) columns),
      grid ((size_t) (gridSize * gridSize), 0)
{
}

// Frames past the announced length are gathered in the last column instead of indexing beyond the
// vector.
CheckPicture::Column& CheckPicture::columnAt (juce::int64 frame)
{
    return stretches[(size_t) std::min<juce::int64> (columns - 1, frame / framesPerStretch)];
}

// The same mapping as the grid in add() and draw(), but straight to image coordinates. Image y
// grows downwards, so mid is subtracted: left 1.0 with right 0.0 lands at 972.5, 127.5, halfway
// from the centre to the top left corner.
juce::Point<float> CheckPicture::goniometerPoint (float left, float right)
{
    const auto area = goniometerArea().toFloat();
    return { area.getCentreX() + (right - left) * 0.5f * area.getWidth() * 0.5f,
             area.getCentreY() - (left + right) * 0.5f * area.getHeight() * 0.5f };
}

// Both buffers need two channels and at least numSamples samples. The peaks are linear and hold
// for the whole block, so a block over the limit flags each column it touches, not just the one
// with the peak.
void CheckPicture::add (const juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& bass, int numSamples,
                        std::array<double, 2> truePeaks)
{
    const bool over = std::max (truePeaks[0], truePeaks[1]) > truePeakLimit;
    const auto* left = audio.getReadPointer (0);
    const auto* right = audio.getReadPointer (1);
    const auto* bassLeft = bass.getReadPointer (0);
    const auto* bassRight = bass.getReadPointer (1);
    for (int i = 0; i < numSamples; ++i, ++position)
    {
        auto& column = columnAt (position);
        const double l = left[i], r = right[i], bl = bassLeft[i], br = bassRight[i];
        ++column.frames;
        column.over = column.over || over;
        column.peak[0] = std::max (column.peak[0], std::abs (left[i]));
        column.peak[1] = std::max (column.peak[1], std::abs (right[i]));
        column.lr += l * r;
        column.ll += l * l;
        column.rr += r * r;
        column.bassLr += bl * br;
        column.bassLl += bl * bl;
        column.bassRr += br * br;

        // Right minus left across (so left leans left), mid upwards; full scale reaches the edge.
        const auto x = (int) std::floor (((r - l) * 0.5 + 1.0) * 0.5 * gridSize);
        // Rounding down matters for both indices: a plain cast would pull -0.3 up to 0 and count a
        // point outside the grid in its first cell. Points beyond full scale fail the range check
        // below and are left out of the density.
        const auto y = (int) std::floor (((l + r) * 0.5 + 1.0) * 0.5 * gridSize);
        if (x >= 0 && x < gridSize && y >= 0 && y < gridSize)
            ++grid[(size_t) (y * gridSize + x)];
    }
}

// The detector is asked by column number, so it has to divide the file into the same columns as
// this picture. Flags already set are kept.
void CheckPicture::markFlatTops (const FlatTops& flatTops)
{
    for (int x = 0; x < columns; ++x)
        stretches[(size_t) x].flatTop = stretches[(size_t) x].flatTop || flatTops.hasFlatTopIn (x);
}

// The three time plots share their left edge and are one pixel wide per column, which is what
// lines up a moment vertically across them. The gaps between them hold the captions and the time
// axis.
juce::Rectangle<int> CheckPicture::levelsArea()      { return { 60, 40, columns, 200 }; }
juce::Rectangle<int> CheckPicture::correlationArea() { return { 60, 270, columns, 160 }; }
juce::Rectangle<int> CheckPicture::marksArea()       { return { 60, 475, columns, 3 * markRowHeight }; }
// Has to stay square: draw() takes the cell size and the length of the diagonals from the width
// alone.
juce::Rectangle<int> CheckPicture::goniometerArea()  { return { 905, 60, 270, 270 }; }

juce::Image CheckPicture::draw (const juce::String& title) const
{
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (Palette::background);

    g.setColour (Palette::text);
    g.setFont (juce::FontOptions (15.0f));
    g.drawText (title, 20, 0, width - 40, 20, juce::Justification::centredLeft);

    for (const auto& area : { levelsArea(), correlationArea(), marksArea(), goniometerArea() })
    {
        g.setColour (Palette::panel);
        g.fillRect (area);
    }
    const auto guide = Palette::outline.withAlpha (0.35f);
    g.setFont (juce::FontOptions (12.0f));

    // Levels: each channel's peak in its column, the left in the upper half and the right in the
    // lower, each from -60 dB at the bottom of its half to 0 dB at the top, with a scale.
    const auto levels = levelsArea();
    const auto halfHeight = levels.getHeight() / 2;
    const juce::Colour channelColours[] { Palette::accent, Palette::accentDeep };
    g.setColour (Palette::outline);
    label (g, "peak level (dBFS), left above, right below", { levels.getX(), levels.getY() - 18, 400, 16 }, juce::Justification::centredLeft);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto base = levels.getY() + halfHeight * (channel + 1);
        // With a half of 100 pixels, 0 dB stands 98 above the base and -20 dB stands 65 (40 / 60
        // of 98, rounded).
        const auto yOf = [&] (float db) { return base - (int) std::round ((db - lowestDb) / -lowestDb * (float) (halfHeight - 2)); };
        for (const auto db : { 0.0f, -20.0f, -40.0f })
        {
            g.setColour (guide);
            g.drawHorizontalLine (yOf (db), (float) levels.getX(), (float) levels.getRight());
            g.setColour (Palette::outline);
            label (g, juce::String ((int) db), { levels.getX() - 34, yOf (db) - 6, 30, 12 }, juce::Justification::centredRight);
        }
        g.setColour (channelColours[channel]);
        label (g, channel == 0 ? "L" : "R", { levels.getX() - 56, base - halfHeight / 2 - 8, 16, 16 }, juce::Justification::centred);
        for (int x = 0; x < columns; ++x)
        {
            const auto& column = stretches[(size_t) x];
            // A zero peak converts to -100 dB and is raised to -60, which gives a bar of no
            // height; peaks above full scale stop at 0 dB.
            const auto db = juce::jlimit (lowestDb, 0.0f, juce::Decibels::gainToDecibels (column.peak[channel]));
            const auto bar = base - yOf (db);
            if (column.frames > 0 && bar > 0)
                g.fillRect (levels.getX() + x, base - bar, 1, bar);
        }
    }

    // Correlation: from -1 at the bottom to +1 at the top, below zero in the warning colour.
    const auto correlation = correlationArea();
    const auto zero = correlation.getCentreY();
    const auto yOfCorrelation = [&] (float c) { return zero - (int) std::round (c * (float) correlation.getHeight() * 0.5f); };
    g.setColour (Palette::outline);
    label (g, "correlation", { correlation.getX(), correlation.getY() - 18, 300, 16 }, juce::Justification::centredLeft);
    for (const auto& [c, text] : { std::pair { 1.0f, "+1" }, { 0.5f, "+0.5" }, { 0.0f, "0" }, { -0.5f, "-0.5" }, { -1.0f, "-1" } })
    {
        // A correlation of -1 maps to the bottom edge, one row below the area's last, so the guide
        // is held inside.
        const auto y = juce::jlimit (correlation.getY(), correlation.getBottom() - 1, yOfCorrelation (c));
        g.setColour (y == zero ? Palette::outline : guide);
        g.drawHorizontalLine (y, (float) correlation.getX(), (float) correlation.getRight());
        g.setColour (Palette::outline);
        label (g, text, { correlation.getX() - 40, juce::jlimit (correlation.getY(), correlation.getBottom() - 12, y - 6), 36, 12 },
               juce::Justification::centredRight);
    }
    for (int x = 0; x < columns; ++x)
    {
        const auto& column = stretches[(size_t) x];
        if (column.frames == 0 || std::sqrt (column.ll * column.rr) <= 1e-12)
            continue;   // no correlation without signal on both sides
        const auto c = (float) Metering::correlation (column.lr, column.ll, column.rr);
        const auto y = yOfCorrelation (c);
        g.setColour (c < 0.0f ? Palette::hot : Palette::accentSoft);
        // At least one pixel, so that a correlation of zero still differs from a column without
        // signal, which is left blank.
        g.fillRect (correlation.getX() + x, std::min (y, zero), 1, std::max (1, std::abs (y - zero)));
    }

    // The time axis under the correlation, in seconds.
    const auto seconds = (double) totalFrames / rate;
    const auto step = tickSeconds (seconds);
    g.setColour (Palette::outline);
    // The small tolerance saves the last tick from rounding: 3 * 0.1 comes out slightly above 0.3
    // and would be lost in a file of 0.3 s.
    for (int tick = 0; tick * step <= seconds + 1e-9; ++tick)
    {
        // Goes through the frames per column, not the file's length, because the rounded-up column
        // size can end the audio before the right edge. At 48 kHz and 600 frames per column, one
        // second is 80 pixels.
        const auto x = correlation.getX() + (int) std::round (tick * step * rate / (double) framesPerStretch);
        if (x > correlation.getRight())
            break;
        g.drawVerticalLine (x, (float) correlation.getBottom(), (float) correlation.getBottom() + 6.0f);
        label (g, secondsLabel (tick * step, step), { x - 30, correlation.getBottom() + 7, 60, 14 }, juce::Justification::centred);
    }

    // Where something is wrong, on the same time axis: flat tops, true peak above the limit,
    // bass out of phase between the channels.
    const auto marks = marksArea();
    const juce::String rowNames[] { "clip", "TP", "bass" };
    for (int row = 0; row < 3; ++row)
    {
        const auto y = marks.getY() + row * markRowHeight;
        g.setColour (guide);
        g.drawHorizontalLine (y + markRowHeight - 1, (float) marks.getX(), (float) marks.getRight());
        g.setColour (Palette::outline);
        label (g, rowNames[row], { marks.getX() - 44, y, 40, markRowHeight }, juce::Justification::centredRight);
    }
    // Divided by 10, not 20, since it is compared with a mean square: -50 dB becomes 0.00001.
    const auto bassPresent = std::pow (10.0, Measurement::bassPresentDb / 10.0);
    g.setColour (Palette::hot);
    for (int x = 0; x < columns; ++x)
    {
        const auto& column = stretches[(size_t) x];
        // Mean square averaged over both channels; the minimum of 1 covers columns that received
        // no frames.
        const auto bassEnergy = (column.bassLl + column.bassRr) * 0.5 / (double) std::max<juce::int64> (1, column.frames);
        // The sign of the cross sum is the sign of the correlation, so no division is needed. The
        // level test keeps faint bass from being marked.
        const bool rows[] { column.flatTop, column.over,
                            bassEnergy >= bassPresent && std::sqrt (column.bassLl * column.bassRr) > 1e-12 && column.bassLr < 0.0 };
        for (int row = 0; row < 3; ++row)
            if (rows[row])
                g.fillRect (marks.getX() + x, marks.getY() + row * markRowHeight + 2, 1, markRowHeight - 5);
    }
    g.setColour (Palette::outline);
    label (g, "marked: clip = flat tops at the peak,  TP = true peak above " + juce::String (20.0 * std::log10 (truePeakLimit), 1)
                  + " dBTP,  bass = bass out of phase (below " + juce::String (Measurement::bassSplitHz, 0) + " Hz)",
           { marks.getX(), marks.getBottom() + 6, columns, 14 }, juce::Justification::centredLeft);

    // Goniometer: how often each point was visited, on a log scale, over dim guides: M upwards,
    // L and R on the diagonals, S across. The density is drawn over the guides, so identical
    // channels show on the M line.
    const auto gonio = goniometerArea();
    const auto centre = gonio.getCentre().toFloat();
    const auto half = (float) gonio.getWidth() * 0.5f;
    g.setColour (guide);
    g.drawVerticalLine (gonio.getCentreX(), (float) gonio.getY(), (float) gonio.getBottom());
    g.drawHorizontalLine (gonio.getCentreY(), (float) gonio.getX(), (float) gonio.getRight());
    g.drawLine ({ centre, centre.translated (-half, -half) });
    g.drawLine ({ centre, centre.translated (half, -half) });
    g.setColour (Palette::outline);
    label (g, "M", { gonio.getCentreX() - 8, gonio.getY() - 16, 16, 14 }, juce::Justification::centred);
    label (g, "L", { gonio.getX() - 16, gonio.getY() - 16, 16, 14 }, juce::Justification::centred);
    label (g, "R", { gonio.getRight(), gonio.getY() - 16, 16, 14 }, juce::Justification::centred);
    label (g, "S", { gonio.getX() - 16, gonio.getCentreY() - 7, 14, 14 }, juce::Justification::centred);
    label (g, "S", { gonio.getRight() + 2, gonio.getCentreY() - 7, 14, 14 }, juce::Justification::centred);
    label (g, "goniometer of the whole file", { gonio.getX(), gonio.getBottom() + 6, gonio.getWidth(), 14 }, juce::Justification::centred);

    // Starts at 1 so that the logarithm dividing the density below is not zero.
    std::uint32_t most = 1;
    for (const auto count : grid)
        most = std::max (most, count);
    const auto scale = (float) gonio.getWidth() / gridSize;
    for (int y = 0; y < gridSize; ++y)
        for (int x = 0; x < gridSize; ++x)
            if (const auto count = grid[(size_t) (y * gridSize + x)]; count > 0)
            {
                // The log scale keeps rare points visible: one visit against a maximum of 1000
                // gives about 0.1, drawn at 0.55 opacity.
                const auto density = std::log1p ((float) count) / std::log1p ((float) most);
                g.setColour (Palette::accent.withAlpha (0.5f + 0.5f * density));
                // Grid rows count upwards from the bottom, hence the flip. Cells smaller than 1.5
                // pixels are enlarged and overlap their neighbours.
                g.fillRect (juce::Rectangle<float> ((float) gonio.getX() + (float) x * scale,
                                                    (float) gonio.getBottom() - (float) (y + 1) * scale,
                                                    std::max (scale, 1.5f), std::max (scale, 1.5f)));
            }
    return image;
}
