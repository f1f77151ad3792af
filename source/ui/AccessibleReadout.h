#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What assistive technology reads of a display the user cannot change, such as a meter: a
// read-only value whose text is made only when asked for. Nothing is announced when the value
// changes, so a display that refreshes many times a second stays quiet until a reader looks.
struct ReadoutValue
{
    std::function<double()> value;
    std::function<juce::String()> text;
    juce::AccessibilityValueInterface::AccessibleValueRange range {};   // none unless set
};

std::unique_ptr<juce::AccessibilityHandler> makeReadoutHandler (juce::Component&, ReadoutValue);

// A display that its parent paints, made known to assistive technology: a component over the
// display's area that draws nothing and takes no mouse input, and reads out as a ReadoutValue.
class AccessibleReadout : public juce::Component
{
public:
    explicit AccessibleReadout (ReadoutValue);

private:
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    ReadoutValue readout;
};
