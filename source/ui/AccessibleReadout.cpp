/*
 * Turns a ReadoutValue into an accessibility handler that can be queried but not changed.
 * makeReadoutHandler moves the value into a ReadOnlyValue owned by the handler, and each query for
 * the number or text calls its function afresh. AccessibleReadout hands its own value down the
 * same path.
 */
#include "AccessibleReadout.h"

namespace
{
    class ReadOnlyValue : public juce::AccessibilityValueInterface
    {
    public:
        explicit ReadOnlyValue (ReadoutValue r) : readout (std::move (r)) {}

        bool isReadOnly() const override { return true; }
        double getCurrentValue() const override { return readout.value(); }
        juce::String getCurrentValueAsString() const override { return readout.text(); }
        void setValue (double) override {}
        void setValueAsString (const juce::String&) override {}
        AccessibleValueRange getRange() const override { return readout.range; }

    private:
        // Anything the functions capture by reference must outlive the handler.
        ReadoutValue readout;
    };
}

std::unique_ptr<juce::AccessibilityHandler> makeReadoutHandler (juce::Component& display, ReadoutValue readout)
{
    return std::make_unique<juce::AccessibilityHandler> (
        display, juce::AccessibilityRole::progressBar, juce::AccessibilityActions(),
        juce::AccessibilityHandler::Interfaces { std::make_unique<ReadOnlyValue> (std::move (readout)) });
}

AccessibleReadout::AccessibleReadout (ReadoutValue r) : readout (std::move (r))
{
    setInterceptsMouseClicks (false, false);
}

std::unique_ptr<juce::AccessibilityHandler> AccessibleReadout::createAccessibilityHandler()
{
    // Passes a copy, so the member stays usable if another handler is requested later.
    return makeReadoutHandler (*this, readout);
}
