#include "PaintedByParent.h"

PaintedByParent::PaintedByParent (juce::Component& c, std::function<bool()> drew, std::function<void()> changed)
    : child (c), parentDrewChild (std::move (drew)), childChanged (std::move (changed))
{
}

void PaintedByParent::paint (juce::Graphics& g)
{
    // As the framework paints a child that has no cached image.
    if (! parentDrewChild())
        child.paintEntireComponent (g, false);
}

bool PaintedByParent::invalidateAll()
{
    childChanged();
    return true;
}

bool PaintedByParent::invalidate (const juce::Rectangle<int>&)
{
    childChanged();
    return true;
}
