#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// Moves focus through a fixed list of components in the list's order, instead of the framework's
// order by position on the screen. Only the listed components that are visible and enabled take
// part; for the keyboard, only those that also want the keyboard focus. A component inside a
// listed one (such as a knob's value box) counts as the listed one.
class ControlOrder : public juce::ComponentTraverser
{
public:
    enum class Purpose { reading, keyboard };

    ControlOrder (std::vector<juce::Component*> components, Purpose);

    juce::Component* getDefaultComponent (juce::Component* parent) override;
    juce::Component* getNextComponent (juce::Component* current) override;
    juce::Component* getPreviousComponent (juce::Component* current) override;
    std::vector<juce::Component*> getAllComponents (juce::Component* parent) override;

private:
    std::vector<juce::Component*> taking() const;
    juce::Component* step (juce::Component* current, int direction) const;

    std::vector<juce::Component*> components;
    Purpose purpose;
};
