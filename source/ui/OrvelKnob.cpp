/*
 * Brings changes from keys and from assistive technology to one method, which limits and snaps the
 * value and wraps the change in a gesture. The adapter below holds only a reference to the knob
 * and reads it at each query. The fine key step doubles as the step reported to assistive
 * technology. Until setKeySteps is called both steps are zero, and the arrow and page keys are
 * taken without moving the value.
 */
#include "OrvelKnob.h"

#include <optional>

namespace
{
    class KnobValue : public juce::AccessibilityValueInterface
    {
    public:
        explicit KnobValue (OrvelKnob& k) : knob (k) {}

        bool isReadOnly() const override { return false; }
        double getCurrentValue() const override { return knob.getValue(); }
        juce::String getCurrentValueAsString() const override { return knob.getValueWithUnit(); }
        void setValue (double newValue) override { knob.setValueAsGesture (newValue); }
        void setValueAsString (const juce::String& text) override { knob.setValueAsGesture (knob.getValueFromText (text)); }

        AccessibleValueRange getRange() const override
        {
            return { { knob.getMinimum(), knob.getMaximum() }, knob.getKeySteps().fine };
        }

    private:
        OrvelKnob& knob;
    };
}

OrvelKnob::OrvelKnob()
{
    setWantsKeyboardFocus (true);
}

OrvelKnob::~OrvelKnob() = default;

void OrvelKnob::setKeySteps (KeySteps steps) { keySteps = steps; }

void OrvelKnob::setUnit (const juce::String& newUnit) { unit = newUnit; }

juce::String OrvelKnob::getValueWithUnit()
{
    const auto text = getTextFromValue (getValue());
    return unit.isEmpty() ? text : text + " " + unit;
}

void OrvelKnob::setValueAsGesture (double newValue)
{
    // Limits first, then snaps: in a range of -24 to 24 with steps of 0.5, 30 becomes 24 and 3.3
    // becomes 3.5.
    const auto legal = getNormalisableRange().snapToLegalValue (juce::jlimit (getMinimum(), getMaximum(), newValue));
    // Leaving before the gesture opens means that a step past the end of the range, or one too
    // small to reach another legal value, gives listeners no empty gesture.
    if (juce::approximatelyEqual (legal, getValue()))
        return;

    // The gesture ends when this goes out of scope. The notification has to be synchronous so that
    // listeners hear the new value between the begin and the end.
    const ScopedDragNotification gesture (*this);
    setValue (legal, juce::sendNotificationSync);
}

bool OrvelKnob::keyPressed (const juce::KeyPress& key)
{
    // Any modifier, Shift included, leaves the key to others, so shortcuts built on these keys
    // still work.
    if (! isEnabled() || key.getModifiers().isAnyModifierKeyDown())
        return false;

    // An empty result means that the key is not the knob's. A target may lie outside the range
    // here, since setValueAsGesture limits it.
    const auto target = [&]() -> std::optional<double>
    {
        const int code = key.getKeyCode();
        const double value = getValue();
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)       return value + keySteps.fine;
        if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)      return value - keySteps.fine;
        if (code == juce::KeyPress::pageUpKey)                                       return value + keySteps.coarse;
        if (code == juce::KeyPress::pageDownKey)                                     return value - keySteps.coarse;
        if (code == juce::KeyPress::homeKey)                                         return getMinimum();
        if (code == juce::KeyPress::endKey)                                          return getMaximum();
        // Without a double-click value there is nothing to return to, so the key is passed on.
        if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isDoubleClickReturnEnabled())
            return getDoubleClickReturnValue();
        return std::nullopt;
    }();

    if (! target.has_value())
        return false;

    setValueAsGesture (*target);
    // The key counts as used even when the value was already at its end, so an arrow pressed there
    // does not go on to a parent.
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> OrvelKnob::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<KnobValue> (*this) });
}
