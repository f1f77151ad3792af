#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Shows which control has the keyboard focus, with an outline in the accent colour around it,
// while the keyboard is in use: from a key pressed in the window until the next mouse button
// pressed in it. When the mouse moved the focus, or nothing has it, nothing is drawn.
class FocusOutline : private juce::KeyListener,
                     private juce::MouseListener,
                     private juce::FocusChangeListener
{
public:
    // owner: the window that draws the outline over its children (with paint) and repaints it.
    explicit FocusOutline (juce::Component& owner);
    ~FocusOutline() override;

    // A control that shows the outline when focused; area gives where, in owner's coordinates.
    void add (juce::Component& control, std::function<juce::Rectangle<int>()> area);

    // Where the outline is now: empty when none is shown.
    juce::Rectangle<int> area() const { return shown; }

    // Places the outline again (after a change of layout or focus).
    void update();

    void paint (juce::Graphics&) const;

private:
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component*) override;
    void repaintAround (juce::Rectangle<int> outline);

    struct Control
    {
        juce::Component* component;
        std::function<juce::Rectangle<int>()> area;
    };

    juce::Component& owner;
    std::vector<Control> controls;
    bool keyboardInUse = false;
    juce::Rectangle<int> shown;
};
