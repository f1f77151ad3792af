#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The dark instrument-panel look: palette, the two built-in typefaces and the custom drawing of
// buttons, combo boxes, sliders and tooltips.
class OrvelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit OrvelLookAndFeel (const OrvelTheme& theme);
    ~OrvelLookAndFeel() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    juce::Font getLabelFont (juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The display face (VT323) at the given height.
    juce::Font getDisplayFont (float height) const;

    // Alpha of a toggle button's lamp at a given time: steady when on, pulsing when off.
    static float toggleLampAlpha (bool on, double milliseconds);

private:
    juce::Typeface::Ptr regularTypeface;
    juce::Typeface::Ptr displayTypeface;
};
