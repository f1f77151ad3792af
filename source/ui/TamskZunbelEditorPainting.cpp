#include "TamskZunbelEditor.h"

#include "GradientFill.h"

#include <cmath>
#include <cstring>

namespace
{
    const juce::Colour bodyTop { 0xff1c1f2b };
    const juce::Colour bodyBottom { 0xff14161f };
    const juce::Colour bodyOutline { 0xff2a2e3d };
    const juce::Colour railBody { 0xff0a0b10 };
    const juce::Colour screwHighlight { 0xff6a7186 };
    const juce::Colour screwMiddle { 0xff363b4a };
    const juce::Colour screwEdge { 0xff0e0f14 };

    // The refresh timer and closing child windows repaint small parts of the window. A step is
    // skipped only when everything it draws, outlines and anti-aliased edges included, lies
    // outside the area being painted, which leaves every pixel as a full paint would draw it.
    bool reachesClip (juce::Graphics& g, juce::Rectangle<float> drawn)
    {
        return g.clipRegionIntersects (drawn.getSmallestIntegerContainer());
    }

    juce::Rectangle<float> insetOutline (juce::Rectangle<float> r, float dy = 0.5f)
    {
        return { r.getX() + 0.5f, r.getY() + dy, std::max (r.getWidth() - 1.0f, 0.0f), std::max (r.getHeight() - 1.0f, 0.0f) };
    }

    void paintTopHighlight (juce::Graphics& g, juce::Rectangle<float> r, float cornerSize)
    {
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawLine (r.getX() + cornerSize, r.getY() + 1.0f, r.getRight() - cornerSize, r.getY() + 1.0f, 1.0f);
    }

    void paintBackground (juce::Graphics& g, juce::Rectangle<float> b, float cornerSize)
    {
        juce::ColourGradient body (bodyTop, b.getX(), b.getY(), bodyBottom, b.getX(), b.getBottom(), false);
        body.addColour (0.6, bodyBottom);
        fillRoundedRectangleWithGradient (g, b, cornerSize, body);

        juce::ColourGradient sheen (juce::Colours::transparentWhite, b.getX(), b.getY(),
                                    juce::Colours::transparentWhite, b.getRight(), b.getBottom(), false);
        sheen.addColour (0.42, juce::Colours::transparentWhite);
        sheen.addColour (0.5, juce::Colours::white.withAlpha (0.05f));
        sheen.addColour (0.58, juce::Colours::transparentWhite);
        fillRoundedRectangleWithGradient (g, b, cornerSize, sheen);

        g.setColour (bodyOutline);
        g.drawRoundedRectangle (insetOutline (b), cornerSize, 1.0f);

        paintTopHighlight (g, b, cornerSize);
    }

    void paintRail (juce::Graphics& g, juce::Rectangle<float> rail)
    {
        // The outline reaches half a pixel beyond the rail, the last slat up to 3 pixels below it.
        if (! reachesClip (g, rail.expanded (0.5f).withBottom (rail.getBottom() + 3.0f)))
            return;

        g.setColour (railBody);
        g.fillRoundedRectangle (rail, 5.0f);

        g.setColour (bodyTop);
        for (float y = rail.getY() + 3.0f; y < rail.getBottom(); y += 6.0f)
            g.fillRect (juce::Rectangle<float> (rail.getX() + 1.0f, y, rail.getWidth() - 2.0f, 3.0f));

        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (rail, 5.0f, 1.0f);
    }

    void paintSideRails (juce::Graphics& g, juce::Rectangle<float> b)
    {
        paintRail (g, { b.getX() - 8.0f, b.getY() + 10.0f, 16.0f, b.getHeight() - 20.0f });
        paintRail (g, { b.getRight() - 8.0f, b.getY() + 10.0f, 16.0f, b.getHeight() - 20.0f });
    }

    void paintScrews (juce::Graphics& g, juce::Rectangle<float> b, float inset)
    {
        const float size = 13.0f;
        const juce::Point<float> corners[] {
            { b.getX() + inset, b.getY() + inset },
            { b.getRight() - inset - size, b.getY() + inset },
            { b.getX() + inset, b.getBottom() - inset - size },
            { b.getRight() - inset - size, b.getBottom() - inset - size },
        };

        for (auto [sx, sy] : corners)
        {
            const juce::Rectangle<float> head (sx, sy, size, size);
            if (! reachesClip (g, head.expanded (0.5f)))   // the outline's outer half
                continue;

            juce::ColourGradient shading (screwHighlight, sx + 4.16f, sy + 3.64f, screwEdge, sx + size, sy + size, true);
            shading.addColour (0.55, screwMiddle);
            g.setGradientFill (shading);
            g.fillEllipse (head);

            g.setColour (juce::Colours::black.withAlpha (0.7f));
            g.drawEllipse (head, 1.0f);

            const float cx = sx + 6.5f, cy = sy + 6.5f, arm = 4.16f;
            g.setColour (juce::Colours::black.withAlpha (0.8f));
            g.drawLine (cx - arm, cy - arm, cx + arm, cy + arm, 1.0f);
            g.drawLine (cx - arm, cy + arm, cx + arm, cy - arm, 1.0f);
        }
    }

    // The inner shadow: the outline moved down a pixel and drawn 2 thick, so it reaches a pixel
    // beyond the panel's sides and two rows below it.
    juce::Rectangle<float> panelShadow (juce::Rectangle<float> p) { return insetOutline (p, 1.5f); }
    constexpr float panelShadowThickness = 2.0f;

    void paintPanel (juce::Graphics& g, juce::Rectangle<float> p, bool accent, float cornerSize)
    {
        if (! reachesClip (g, p.getUnion (panelShadow (p).expanded (panelShadowThickness * 0.5f))))
            return;

        g.setColour (accent ? Palette::accentDeep.withAlpha (0.1f) : juce::Colours::white.withAlpha (0.015f));
        g.fillRoundedRectangle (p, cornerSize);

        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawRoundedRectangle (panelShadow (p), cornerSize, panelShadowThickness);

        g.setColour (accent ? Palette::accentDeep.withAlpha (0.3f) : bodyOutline);
        g.drawRoundedRectangle (insetOutline (p), cornerSize, 1.0f);

        paintTopHighlight (g, p, cornerSize);
    }

    // The picture is drawn by the software renderer, one pixel to one, in the window's own
    // coordinates. A context that renders otherwise (such as Direct2D on Windows) or scales (a
    // display scale other than 1) would not give its pixels, nor would a window that paints in
    // coordinates starting at the repainted area (Windows' software renderer; the framework's
    // Linux windows are mended to start at their corner), so there the panel is drawn as ever.
    bool drawsLikeThePicture (juce::Graphics& g)
    {
       #if JUCE_LINUX
        auto& context = g.getInternalContext();
        return dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&context) != nullptr
            && juce::approximatelyEqual (context.getPhysicalPixelScaleFactor(), 1.0f);
       #else
        juce::ignoreUnused (g);
        return false;
       #endif
    }

    juce::String footerText()
    {
        return juce::URL (ZUNBEL_MANUFACTURER_URL).getDomain();
    }
}

void TamskZunbelEditor::paint (juce::Graphics& g)
{
    // The refresh timer repaints the switch panel whenever the correlation moves. Everything
    // there but the correlation display's read-out and bar, the six switches included, stays the
    // same from tick to tick, so that repaint draws it from a picture taken with the very clip
    // the repaint has, in the window's own coordinates, and drawn one pixel to one: every pixel
    // comes out as drawing the layers and the switches leaves it.
    panelFromPicture = false;
    if (reuseStaticLayers && g.getClipBounds() == switchPanelArea && drawsLikeThePicture (g))
    {
        if (! switchPanelLayers.isValid())
            switchPanelLayers = pictureOfSwitchPanel();
        switchPanelLayers.draw (g);
        panelFromPicture = true;
    }
    else
    {
        paintStaticLayers (g);
    }

    if (reachesClip (g, correlationArea.toFloat()))
        paintCorrelation (g, panelFromPicture);
    paintCaptions (g);
}

void TamskZunbelEditor::paintOverChildren (juce::Graphics& g)
{
    panelFromPicture = false;
    focusOutline.paint (g);
}

// The switch panel drawn as a paint of the window that repaints just that panel draws it, without
// what changes in the correlation display: the layers under it and the display's trough, then
// each switch the way the framework paints a child. The renderer rounds shapes at fractional
// positions according to where the window's corner is, so the picture is drawn with the editor
// where it sits in its window.
LayerPicture TamskZunbelEditor::pictureOfSwitchPanel()
{
    const auto origin = originInWindow();
    const auto area = switchPanelArea;
    juce::Image canvas (juce::Image::ARGB, origin.x + area.getRight(), origin.y + area.getBottom(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (canvas);
        g.setOrigin (origin);
        g.reduceClipRegion (area);
        {
            const juce::Graphics::ScopedSaveState layers (g);
            paintStaticLayers (g);
            paintCorrelationTrough (g);
        }
        for (auto& button : switchButtons)
        {
            const juce::Graphics::ScopedSaveState child (g);
            if (button.isVisible() && g.reduceClipRegion (button.getBounds()))
            {
                g.setOrigin (button.getPosition());
                button.paintEntireComponent (g, false);
            }
        }
    }

    juce::Image picture (juce::Image::ARGB, area.getWidth(), area.getHeight(), false, juce::SoftwareImageType());
    {
        const juce::Image::BitmapData from (canvas, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getPixelPointer (origin.x + area.getX(), origin.y + area.getY() + y),
                         (size_t) (area.getWidth() * from.pixelStride));
    }
    return { picture, area.getPosition() };
}

// Where the editor's corner is in the window it is painted into.
juce::Point<int> TamskZunbelEditor::originInWindow() const
{
    if (auto* peer = getPeer())
        return peer->getComponent().getLocalPoint (this, juce::Point<int>());
    return {};
}

// Everything paint draws before the correlation display: the window body, rails, screws, panels
// and title row.
void TamskZunbelEditor::paintStaticLayers (juce::Graphics& g)
{
    const auto b = getLocalBounds().toFloat();
    paintBackground (g, b, 14.0f);
    paintSideRails (g, b);
    paintScrews (g, b, 12.0f);

    const std::pair<juce::Rectangle<int>, bool> panels[] { { headerArea, false }, { knobPanelArea, true },
                                                           { switchPanelArea, false }, { meterPanelArea, true } };
    for (const auto& [area, accent] : panels)
        paintPanel (g, area.toFloat(), accent, 8.0f);

    if (reachesClip (g, titleArea.toFloat()))
        paintTitleRow (g);
}

void TamskZunbelEditor::paintCaptions (juce::Graphics& g)
{
    g.setColour (Palette::outline);
    g.setFont (lnf.getDisplayFont (13.0f));
    const auto meterCaption = meterPanelArea.reduced (10, 10).removeFromBottom (16);
    if (reachesClip (g, meterCaption.toFloat()))
        g.drawText ("L    R", meterCaption, juce::Justification::centred, true);
    const auto footer = getLocalBounds().removeFromBottom (22).reduced (16, 3);
    if (reachesClip (g, footer.toFloat()))
        g.drawText (footerText(), footer, juce::Justification::centredRight, true);
}

void TamskZunbelEditor::paintTitleRow (juce::Graphics& g)
{
    // The pictures take the opacity of the colour left in the context by the panels' top
    // highlight, so they sit in the header as faint watermarks.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    auto t = titleArea;
    if (dogImage.isValid())
    {
        g.drawImage (dogImage, t.removeFromLeft (t.getHeight()).toFloat(), juce::RectanglePlacement::centred);
        t.removeFromLeft (8);
    }
    if (wordmarkImage.isValid())
    {
        g.drawImage (wordmarkImage, t.removeFromLeft (200).reduced (0, 7).toFloat(),
                     juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid);
        t.removeFromLeft (18);
    }

    g.setColour (Palette::accent);
    g.setFont (lnf.getDisplayFont (22.0f));
    g.drawText ("ZUNBEL", t, juce::Justification::centredLeft, true);

    g.setColour (Palette::outline);
    g.setFont (lnf.getDisplayFont (15.0f));
    g.drawText (juce::String::fromUTF8 ("UTILIDAD EST\xc3\x89REO"), t, juce::Justification::centredRight, true);
}

float TamskZunbelEditor::correlationLabelWidth() const
{
    return std::min ((float) correlationArea.getWidth(), 150.0f);
}

// The bar of the correlation display: what is left of its area right of the read-out.
juce::Rectangle<float> TamskZunbelEditor::correlationBar() const
{
    const auto f = correlationArea.toFloat();
    const float labelWidth = correlationLabelWidth();
    return { f.getX() + labelWidth, f.getY(), f.getWidth() - labelWidth, f.getHeight() };
}

void TamskZunbelEditor::paintCorrelationTrough (juce::Graphics& g)
{
    g.setColour (Palette::trough);
    g.fillRoundedRectangle (correlationBar(), 3.0f);
}

// troughDrawn: the picture of the switch panel has drawn the bar's trough already. The read-out
// and the trough do not overlap, so drawing the trough first leaves the same pixels.
void TamskZunbelEditor::paintCorrelation (juce::Graphics& g, bool troughDrawn)
{
    const auto f = correlationArea.toFloat();
    const auto bar = correlationBar();
    g.setColour (Palette::outline);
    g.setFont (lnf.getDisplayFont (14.0f));
    correlationTexts.draw (g, juce::String::fromUTF8 ("CORRELACI\xc3\x93N ") + juce::String ((double) shownCorrelation, 2),
                           f.withWidth (correlationLabelWidth()), juce::Justification::centredLeft);

    if (! troughDrawn)
        paintCorrelationTrough (g);

    const float cx = bar.getX() + bar.getWidth() * 0.5f;
    const float px = bar.getX() + (shownCorrelation + 1.0f) * bar.getWidth() * 0.5f;
    g.setColour (shownCorrelation < 0.0f ? Palette::hot : Palette::accent);
    g.fillRect (juce::Rectangle<float> (std::min (px, cx), f.getY() + 4.0f, std::abs (px - cx), f.getHeight() - 8.0f));

    g.setColour (Palette::outline.withAlpha (0.6f));
    if (f.getHeight() > 0.0f)
        g.drawVerticalLine ((int) cx, f.getY(), f.getBottom());

    g.setFont (lnf.getDisplayFont (13.0f));
    const juce::Rectangle<float> scale (bar.getX() + 6.0f, f.getY(), std::max (bar.getWidth() - 12.0f, 0.0f), f.getHeight());
    correlationTexts.draw (g, "-1", scale, juce::Justification::centredLeft);
    correlationTexts.draw (g, "+1", scale, juce::Justification::centredRight);
}

void TamskZunbelEditor::timerCallback()
{
    meterLeft.levelDb = processorRef.peakLeftDb.load();
    meterRight.levelDb = processorRef.peakRightDb.load();
    meterLeft.repaint();
    meterRight.repaint();

    const float c = processorRef.correlation.load();
    if (std::abs (c - shownCorrelation) > 0.005f)
    {
        shownCorrelation = c;
        repaint (switchPanelArea);
    }
}
