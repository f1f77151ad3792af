#include "FocusOutline.h"

#include "Palette.h"

FocusOutline::FocusOutline (juce::Component& o) : owner (o)
{
    owner.addKeyListener (this);
    owner.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusOutline::~FocusOutline()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    owner.removeMouseListener (this);
    owner.removeKeyListener (this);
    for (auto& control : controls)
        control.component->removeKeyListener (this);
}

void FocusOutline::add (juce::Component& control, std::function<juce::Rectangle<int>()> area)
{
    // A control that takes a key never passes it on to the window, so it is watched itself.
    control.addKeyListener (this);
    controls.push_back ({ &control, std::move (area) });
}

bool FocusOutline::keyPressed (const juce::KeyPress&, juce::Component*)
{
    keyboardInUse = true;
    update();
    return false;
}

void FocusOutline::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    update();
}

void FocusOutline::globalFocusChanged (juce::Component*)
{
    update();
}

void FocusOutline::update()
{
    juce::Rectangle<int> now;
    if (keyboardInUse)
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
            for (const auto& control : controls)
                if (control.component == focused || control.component->isParentOf (focused))
                    now = control.area();

    if (now == shown)
        return;
    repaintAround (shown);
    repaintAround (now);
    shown = now;
}

// Out to the window's right edge: a repaint that ends inside the window can leave its last column
// a level or two off what a full paint draws there (the framework's renderer cuts shapes a 256th
// of a pixel short at a clip's right edge), and there a full paint is cut the same way.
void FocusOutline::repaintAround (juce::Rectangle<int> outline)
{
    if (! outline.isEmpty())
        owner.repaint (outline.withRight (std::max (outline.getRight(), owner.getWidth())));
}

void FocusOutline::paint (juce::Graphics& g) const
{
    if (shown.isEmpty())
        return;
    g.setColour (Palette::accent);
    g.drawRoundedRectangle (shown.toFloat().reduced (0.75f), 5.0f, 1.5f);
}
