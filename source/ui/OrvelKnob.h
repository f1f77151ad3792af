#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A rotary knob that can be turned from the keyboard and that assistive technology can read and
// set. Keys, while it has the keyboard focus: the arrows step it by the fine step (up and right
// raise it), Page Up and Page Down by the coarse step, Home and End take it to its ends, and
// Delete or Backspace to the value a double-click returns it to. Each change from a key or from
// assistive technology is one gesture, begun and ended around the new value as a mouse drag is.
class OrvelKnob : public juce::Slider
{
public:
    struct KeySteps
    {
        double fine = 0.0, coarse = 0.0;
    };

    OrvelKnob();
    ~OrvelKnob() override;

    void setKeySteps (KeySteps);
    KeySteps getKeySteps() const { return keySteps; }

    // The unit shown after the value to assistive technology ("dB"), empty for none.
    void setUnit (const juce::String&);
    const juce::String& getUnit() const { return unit; }

    // The value as a host shows it: the value text and the unit, as in "-3.5 dB".
    juce::String getValueWithUnit();

    // Moves to a value (limited to the range and snapped to its steps) in one gesture; nothing
    // happens when that is the current value.
    void setValueAsGesture (double);

    bool keyPressed (const juce::KeyPress&) override;

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    KeySteps keySteps;
    juce::String unit;
};
