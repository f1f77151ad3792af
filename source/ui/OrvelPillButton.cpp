/*
 * Draws a switch from its toggle state and reports the same state to assistive technology. On
 * request the button creates a SwitchAccessibility handler, which owns a SwitchValue; both hold
 * just a reference to the button and ask it for its state at each query, so there is no second
 * copy to keep in step. Space and the two accessibility actions end in triggerClick(), so the
 * state flips only if the owner has called setClickingTogglesState (true); nothing here does.
 */
#include "OrvelPillButton.h"

#include "OrvelLookAndFeel.h"

namespace
{
    // Its state in words, for a reader that reads the value beside the checked state.
    class SwitchValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit SwitchValue (juce::Button& b) : button (b) {}

        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.getToggleState() ? "activado" : "desactivado"; }
        // The interface requires this method; as isReadOnly() is true, the state changes through
        // the press and toggle actions instead.
        void setValueAsString (const juce::String&) override {}

    private:
        juce::Button& button;
    };

    // Pressing or toggling it through assistive technology clicks it, as the mouse does.
    class SwitchAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit SwitchAccessibility (juce::Button& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::toggleButton,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press, [&b] { b.triggerClick(); })
                                              .addAction (juce::AccessibilityActionType::toggle, [&b] { b.triggerClick(); }),
                                          Interfaces { std::make_unique<SwitchValue> (b) }),
              button (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            // The base state does not carry the toggle state. Checkable is added both on and off,
            // so that an off switch still reads as something that can be switched on.
            const auto state = juce::AccessibilityHandler::getCurrentState().withCheckable();
            return button.getToggleState() ? state.withChecked() : state;
        }

        juce::String getTitle() const override
        {
            const auto title = juce::AccessibilityHandler::getTitle();
            // A title set on the component wins; without one the caption is read out.
            return title.isNotEmpty() ? title : button.getButtonText();
        }

    private:
        juce::Button& button;
    };
}

OrvelPillButton::OrvelPillButton (const juce::String& buttonText) : juce::Button (buttonText) {}

OrvelPillButton::~OrvelPillButton() = default;

bool OrvelPillButton::keyPressed (const juce::KeyPress& key)
{
    // KeyPress equality includes the modifiers, so Space with Shift or Ctrl held falls through to
    // the base class, as Return does.
    if (isEnabled() && key == juce::KeyPress (juce::KeyPress::spaceKey))
    {
        triggerClick();
        return true;
    }
    return juce::Button::keyPressed (key);
}

std::unique_ptr<juce::AccessibilityHandler> OrvelPillButton::createAccessibilityHandler()
{
    return std::make_unique<SwitchAccessibility> (*this);
}

void OrvelPillButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto accent = Palette::accent;
    // Inset by 1 px because a stroke is centred on its path: the 1.6 px outline reaches 0.8 px
    // outwards and still fits. The clamps keep tiny sizes from going negative.
    const juce::Rectangle<float> body (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    const bool on = getToggleState();

    // While on, the fill is the accent at 41/255, about 16 % opacity, and hovering or pressing
    // changes nothing; those cues exist only while off.
    if (on)
        g.setColour (accent.withAlpha ((juce::uint8) 0x29));
    else
        g.setColour (highlighted ? Palette::panel.brighter (0.15f) : Palette::panel);
    g.fillRoundedRectangle (body, 5.0f);

    if (on)
    {
        g.setColour (accent);
        g.drawRoundedRectangle (body, 5.0f, 1.6f);
    }
    else
    {
        g.setColour (Palette::outline.withAlpha (down ? 1.0f : 0.55f));
        g.drawRoundedRectangle (body, 5.0f, 1.0f);
    }

    const float captionHeight = largeText ? 22.0f : 15.0f;
    // The display face is available only under an OrvelLookAndFeel; any other look gets the
    // default font at the same height.
    if (auto* lnf = dynamic_cast<OrvelLookAndFeel*> (&getLookAndFeel()))
        g.setFont (lnf->getDisplayFont (captionHeight));
    else
        g.setFont (captionHeight);

    g.setColour (on ? accent : Palette::text);
    const juce::Rectangle<float> textArea (5.0f, 1.0f, std::max (w - 10.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}
