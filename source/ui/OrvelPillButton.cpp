#include "OrvelPillButton.h"

#include "OrvelLookAndFeel.h"

OrvelPillButton::OrvelPillButton (const juce::String& buttonText) : juce::Button (buttonText) {}

OrvelPillButton::~OrvelPillButton() = default;

void OrvelPillButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto accent = Palette::accent;
    const juce::Rectangle<float> body (1.0f, 1.0f, std::max (w - 2.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    const bool on = getToggleState();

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
    if (auto* lnf = dynamic_cast<OrvelLookAndFeel*> (&getLookAndFeel()))
        g.setFont (lnf->getDisplayFont (captionHeight));
    else
        g.setFont (captionHeight);

    g.setColour (on ? accent : Palette::text);
    const juce::Rectangle<float> textArea (5.0f, 1.0f, std::max (w - 10.0f, 0.0f), std::max (h - 2.0f, 0.0f));
    g.drawText (getButtonText(), textArea, juce::Justification::centred, true);
}
