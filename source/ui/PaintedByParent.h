#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Lets a parent draw a child component itself, from a picture that it keeps of the area they
// share. Set on the child, which then owns it: while the parent says that what it has just drawn
// already shows the child, the child's own painting is skipped; every repaint the child asks for
// tells the parent that its picture no longer shows the child as it is now.
class PaintedByParent : public juce::CachedComponentImage
{
public:
    PaintedByParent (juce::Component& child, std::function<bool()> parentDrewChild, std::function<void()> childChanged);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override {}

private:
    juce::Component& child;
    std::function<bool()> parentDrewChild;
    std::function<void()> childChanged;
};
