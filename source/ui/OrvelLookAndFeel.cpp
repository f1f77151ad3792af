/*
 * Draws the buttons, sliders, combo boxes and tooltips from one shared palette and two embedded
 * typefaces. The constructor writes the theme's accents into the palette, registers the standard
 * colours and loads the typefaces, and the drawing methods then read the palette at each paint.
 * Since the palette is shared, constructing another instance with a different theme also changes
 * the accents that this one draws with. Small helpers hold the font, tooltip and circle
 * calculations that several methods need.
 */
#include "OrvelLookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace
{
    juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
    {
        // A typeface that could not be loaded is null, and the text then appears in the
        // framework's default font at the same height.
        auto options = juce::FontOptions().withHeight (height);
        if (typeface != nullptr)
            options = options.withTypeface (typeface);
        return juce::Font (options);
    }

    // Used both to size the tooltip and to draw it, so the two break lines at the same places.
    // Changing the font or the width anywhere else would make the text outgrow its box.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour)
    {
        juce::AttributedString string;
        string.setJustification (juce::Justification::topLeft);
        string.append (text, juce::Font (juce::FontOptions (13.0f)), colour);

        juce::TextLayout layout;
        // 340 is the widest a line may be. Balancing evens out the line lengths, so the result is
        // often narrower, and the box is sized from the result.
        layout.createLayoutWithBalancedLineLengths (string, 340.0f);
        return layout;
    }

    // A point on a rotary control: angle 0 at twelve o'clock, clockwise.
    juce::Point<float> pointOnCircle (float cx, float cy, float radius, float angle)
    {
        // Screen y grows downwards, hence the minus: angle 0 gives (cx, cy - radius), and a
        // quarter turn gives (cx + radius, cy).
        return { cx + radius * std::sin (angle), cy - radius * std::cos (angle) };
    }

    juce::Typeface::Ptr typefaceFrom (const char* data, int size)
    {
        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
}

OrvelLookAndFeel::OrvelLookAndFeel (const OrvelTheme& theme)
{
    // Comes before the setColour calls, which copy their colours: the popup menu's highlight would
    // otherwise keep the accentDeep that was there before.
    Palette::accent = theme.accent;
    Palette::accentDeep = theme.accentDeep;
    Palette::accentSoft = theme.accentSoft;

    regularTypeface = typefaceFrom (BinaryData::ChakraPetchRegular_ttf, BinaryData::ChakraPetchRegular_ttfSize);
    displayTypeface = typefaceFrom (BinaryData::VT323Regular_ttf, BinaryData::VT323Regular_ttfSize);

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentDeep);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, Palette::panel);
    setColour (juce::Slider::textBoxOutlineColourId, Palette::outline);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
}

OrvelLookAndFeel::~OrvelLookAndFeel()
{
    displayTypeface = nullptr;
    regularTypeface = nullptr;
}

juce::Font OrvelLookAndFeel::getDisplayFont (float height) const
{
    return makeFont (displayTypeface, height);
}

float OrvelLookAndFeel::toggleLampAlpha (bool on, double milliseconds)
{
    if (on)
        return 1.0f;
    // Swings between 0.10 and 1.0 about every 2.1 seconds: 0.55 at 0 ms, 1.0 near 524 ms and 0.10
    // near 1571 ms. The sine is worked out in double because a millisecond counter grows too large
    // for a float to keep the motion smooth.
    return 0.55f + 0.45f * (float) std::sin (0.003 * milliseconds);
}

//==============================================================================
void OrvelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // Pressed is tested first, as a button held down is normally under the mouse as well.
    g.setColour (down ? Palette::accentDeep : highlighted ? Palette::panel.brighter (0.2f) : Palette::panel);
    g.fillRect (bounds);
    g.setColour (Palette::outline);
    g.drawRect (bounds, 1.0f);
}

juce::Font OrvelLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return makeFont (displayTypeface, 18.0f);
}

void OrvelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    const float x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const bool on = button.getToggleState();
    // The lamp takes a square of the smaller side at the left, and the text gets the rest. In a
    // button of 80 by 24 the lamp is 14 by 14 at (5, 5), and the text runs from x 28 to 76. The
    // limits at zero keep a tiny button from giving negative sizes.
    const float s = std::min (w, h);

    const juce::Rectangle<float> lamp (x + 5.0f, y + 5.0f, std::max (s - 10.0f, 0.0f), std::max (h - 10.0f, 0.0f));
    // The phase comes from the clock at the moment of painting, so the lamp pulses only as
    // smoothly as the button is repainted while it is off.
    const float alpha = toggleLampAlpha (on, juce::Time::getMillisecondCounterHiRes());
    g.setColour ((on ? Palette::outline : Palette::hot).withAlpha (alpha));
    g.fillEllipse (lamp);

    g.setColour (on ? Palette::outline : Palette::text);
    g.setFont (makeFont (displayTypeface, 18.0f));
    const juce::Rectangle<float> textArea (x + s + 4.0f, y, std::max (w - s - 8.0f, 0.0f), h);
    // The words depend only on the toggle state. The button's own text is not used, so any toggle
    // button with this look shows one of these two.
    g.drawText (on ? "BYPASS" : "REC", textArea, juce::Justification::centredLeft, true);
}

//==============================================================================
void OrvelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const juce::Rectangle<float> bounds (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (Palette::panel);
    g.fillRect (bounds);
    g.setColour (box.isMouseOver (false) ? Palette::accentSoft : Palette::outline);
    g.drawRect (bounds, 1.0f);

    // The arrow is centred in an 18-pixel strip at the right: a box 120 wide puts its tip at x
    // 111. A box narrower than the strip centres it in its whole width.
    const float b = std::min ((float) width, 18.0f);
    const float cx = (float) width - b / 2.0f;
    const float cy = (float) height / 2.0f;
    juce::Path arrow;
    arrow.addTriangle (cx - 4.0f, cy - 3.0f, cx + 4.0f, cy - 3.0f, cx, cy + 4.0f);
    g.setColour (Palette::accent);
    g.fillPath (arrow);
}

juce::Font OrvelLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return makeFont (displayTypeface, 20.0f);
}

juce::Font OrvelLookAndFeel::getLabelFont (juce::Label&)
{
    return makeFont (regularTypeface, 15.0f);
}

//==============================================================================
void OrvelLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float minSliderPos, float maxSliderPos,
                                         juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float X = (float) x, Y = (float) y, W = (float) width, H = (float) height;

    const juce::Rectangle<float> track (X + (W - 6.0f) / 2.0f, Y, 6.0f, H);
    g.setColour (Palette::trough);
    g.fillRect (track);
    g.setColour (Palette::outline.withAlpha (0.5f));
    g.drawRect (track, 1.0f);

    // Sorted because jlimit needs its lower limit first, whichever way round the ends are passed.
    // As y grows downwards, hi is the lower end on the screen.
    const float lo = std::min (minSliderPos, maxSliderPos);
    const float hi = std::max (minSliderPos, maxSliderPos);
    const float p = juce::jlimit (lo, hi, sliderPos);

    // The gradient spans both ends and not just the filled part, so a given height keeps its
    // colour while the value moves. With lo 10, hi 110 and a position of 40, the fill is 70 high
    // and reaches down to 110.
    g.setGradientFill (juce::ColourGradient (Palette::accentDeep, track.getX(), hi, Palette::accent, track.getX(), lo, false));
    g.fillRect (juce::Rectangle<float> (track.getX(), p, 6.0f, std::max (hi - p, 0.0f)));

    // A zero line is drawn only where zero lies strictly inside the range. Its place comes from
    // the slider's own mapping, so it follows a skewed range: a proportion of 0.25 between lo 10
    // and hi 110 puts it at 85.
    if (slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0)
    {
        const auto v = (float) slider.valueToProportionOfLength (0.0);
        const float z = hi + v * (lo - hi);
        g.setColour (Palette::outline.withAlpha (0.8f));
        g.drawLine (X, z, X + W, z, 1.0f);
    }

    juce::Path thumb;
    thumb.addRoundedRectangle (X, sliderPos - 5.5f, W, 11.0f, 2.0f);
    // The shadow goes down before the thumb is filled, which then hides the part of it underneath.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, { 0, 2 }).drawForPath (g, thumb);

    juce::ColourGradient thumbFill (juce::Colours::white, X, sliderPos - 5.5f,
                                    slider.isMouseOverOrDragging (false) ? Palette::accentSoft : juce::Colour (0xff5a6280),
                                    X, sliderPos + 5.5f, false);
    // The stops are fractions of the thumb's 11 pixels, so these lie about 2, 5 and 6.4 pixels
    // from its top. Hovering or dragging changes only the colour at the bottom edge.
    thumbFill.addColour (0.18, juce::Colour (0xffd7dce6));
    thumbFill.addColour (0.46, juce::Colour (0xff98a3ba));
    thumbFill.addColour (0.58, juce::Colour (0xffb7c0d4));
    g.setGradientFill (thumbFill);
    g.fillPath (thumb);

    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.strokePath (thumb, juce::PathStrokeType (1.0f));

    g.setColour (Palette::background.withAlpha (0.6f));
    g.drawLine (X + 2.0f, sliderPos, X + W - 2.0f, sliderPos, 1.5f);
}

void OrvelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                         float sliderPos, float startAngle, float endAngle, juce::Slider&)
{
    const float X = (float) x, Y = (float) y;
    // Leaves 3 pixels free on each side and fits the circle to the smaller side: 60 by 70 gives a
    // radius of 27 centred at (30, 35) from the corner. The radii below are fractions of R, so the
    // dial scales as a whole, while line widths and shadow stay fixed.
    const float innerW = std::max ((float) width - 6.0f, 0.0f);
    const float innerH = std::max ((float) height - 6.0f, 0.0f);
    const float R = std::min (innerW, innerH) / 2.0f;
    const float cx = X + 3.0f + innerW / 2.0f;
    const float cy = Y + 3.0f + innerH / 2.0f;
    // sliderPos is the proportion of the travel: from 1.2 pi to 2.8 pi, a position of 0.5 gives 2
    // pi, which points straight up.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);

    g.setColour (Palette::outline.withAlpha (0.5f));
    // 21 marks make 20 equal gaps, with a mark at each end of the travel. They start at 0.86 R,
    // outside the value arc at 0.78 R.
    for (int i = 0; i <= 20; ++i)
    {
        const float a = startAngle + ((float) i / 20.0f) * (endAngle - startAngle);
        const auto from = pointOnCircle (cx, cy, 0.86f * R, a);
        const auto to = pointOnCircle (cx, cy, 0.98f * R, a);
        g.drawLine (from.x, from.y, to.x, to.y, 1.0f);
    }

    juce::Path arc;
    arc.addCentredArc (cx, cy, 0.78f * R, 0.78f * R, 0.0f, startAngle, angle, true);
    g.setGradientFill (juce::ColourGradient (Palette::accentDeep, cx - R, cy, Palette::accent, cx + R, cy, false));
    g.strokePath (arc, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Taking 0.34 R off each side leaves a body of radius 0.66 R, inside the arc. The pointer ends
    // at 0.6 R and so stays on the body.
    const auto knob = juce::Rectangle<float> (cx - R, cy - R, 2.0f * R, 2.0f * R).reduced (0.34f * R);
    const float d = knob.getWidth();
    juce::Path knobPath;
    knobPath.addEllipse (knob);
    juce::DropShadow (juce::Colours::black.withAlpha (0.6f), 8, { 0, 3 }).drawForPath (g, knobPath);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454b60), knob.getX(), knob.getY(),
                                             juce::Colour (0xff1a1c26), knob.getX() + d, knob.getY() + d, false));
    g.fillEllipse (knob);

    // A radial highlight centred up and left of the middle. The second point only sets the radius,
    // 0.49 of the diameter, beyond which the highlight is fully transparent.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f),
                                             knob.getX() + 0.32f * d, knob.getY() + 0.26f * d,
                                             juce::Colours::transparentWhite,
                                             knob.getX() + 0.32f * d, knob.getY() + 0.75f * d, true));
    g.fillEllipse (knob);

    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawEllipse (knob, 1.0f);

    const auto tip = pointOnCircle (cx, cy, 0.6f * R, angle);
    // A wide translucent line beneath the narrow one gives the pointer a soft glow, so the order
    // of the two matters.
    g.setColour (Palette::accent.withAlpha (0.4f));
    g.drawLine (cx, cy, tip.x, tip.y, 4.0f);
    g.setGradientFill (juce::ColourGradient (Palette::accent, cx, cy, Palette::accentSoft, tip.x, tip.y, false));
    g.drawLine (cx, cy, tip.x, tip.y, 2.0f);
}

//==============================================================================
juce::Rectangle<int> OrvelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText, Palette::text);
    // The margins are 2 pixels more than drawTooltip takes off again: text 200 wide gets a box of
    // 220 and is drawn in 202. Rounding up keeps a fraction of a pixel from being cut.
    const int w = (int) std::ceil (layout.getWidth()) + 20;
    const int h = (int) std::ceil (layout.getHeight()) + 14;

    // Opens towards the middle of the parent area. In an area 800 wide starting at 0, a box of 220
    // goes to x 368 for a pointer at 600, and to 124 for one at 100.
    const int x = screenPos.x > parentArea.getX() + parentArea.getWidth() / 2 ? screenPos.x - w - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getY() + parentArea.getHeight() / 2 ? screenPos.y - h - 6 : screenPos.y + 8;

    // Moves the box back inside the area, and shrinks it if it is larger than the area.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void OrvelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float w = (float) width, h = (float) height;
    g.setColour (Palette::background.withAlpha (0.98f));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (Palette::accent.withAlpha (0.75f));
    // The inset of half a pixel puts the one-pixel line fully inside the box, where an outline on
    // the edge itself would lose its outer half.
    g.drawRoundedRectangle (0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f), 5.0f, 1.0f);

    layoutTooltipText (text, Palette::text)
        .draw (g, { 9.0f, 6.0f, std::max (w - 18.0f, 0.0f), std::max (h - 12.0f, 0.0f) });
}
