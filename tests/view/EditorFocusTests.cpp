// The keyboard focus in the editor, shown in a window of its own (needs a display): the order in
// which Tab and Shift+Tab go through the controls, and the outline that shows the focus, drawn
// only after the keyboard moved it.

#include "PixelComparison.h"
#include "ShownEditor.h"

#include <gtest/gtest.h>

namespace
{
    const juce::KeyPress tab (juce::KeyPress::tabKey), backTab (juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
}

TEST (EditorFocus, TabAndShiftTabGoThroughKnobsThenSwitchesAndRoundAgain)
{
    ShownEditor shown;
    auto& inspect = shown.inspect;
    std::vector<juce::Component*> order { &inspect.slider (0), &inspect.slider (1), &inspect.slider (2), &inspect.slider (3) };
    for (int i = 0; i < 6; ++i)
        order.push_back (&inspect.switchButton (i));

    for (auto [key, forward] : { std::pair { tab, true }, std::pair { backTab, false } })
    {
        ASSERT_TRUE (shown.focusWindow());
        ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), &shown.editor);
        for (size_t step = 0; step < 2 * order.size(); ++step)
        {
            shown.press (key);
            const auto index = forward ? step % order.size() : order.size() - 1 - step % order.size();
            EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), order[index])
                << (forward ? "Tab " : "Shift+Tab ") << step + 1 << " times";
        }
    }
}

TEST (EditorFocus, TheOutlineIsDrawnAroundTheKnobOrSwitchTheKeyboardFocused)
{
    ShownEditor shown;
    auto& inspect = shown.inspect;
    ASSERT_TRUE (shown.focusWindow());
    const auto unfocused = inspect.render();

    // At 820 x 420: the gain knob's column (title, knob and value box) 2 pixels narrower and
    // 4 higher; the first switch 3 pixels larger all round.
    struct Stop { int tabs; juce::Rectangle<int> outline; };
    for (auto stop : { Stop { 1, { 34, 88, 160, 170 } }, Stop { 4, { 29, 294, 109, 40 } } })
    {
        for (int i = 0; i < stop.tabs; ++i)
            shown.press (tab);
        message_loop::runFor (50);
        EXPECT_EQ (inspect.focusOutline(), stop.outline);
        const auto image = inspect.render();

        // Outside the outline's area nothing changes.
        juce::RectangleList<int> outside (image.getBounds());
        outside.subtract (stop.outline);
        for (const auto& r : outside)
            EXPECT_TRUE (samePixels (image, r, unfocused, r.getPosition())) << "outline at " << stop.outline.toString();

        // The outline: 1.5 pixels of the accent colour along the area's edges, its corners
        // rounded; inside it the control as before (beyond the corners' curves).
        const auto o = stop.outline;
        const juce::Colour accent (0xff7fffd4);
        for (auto edge : { juce::Point<int> (o.getX(), o.getCentreY()), juce::Point<int> (o.getRight() - 1, o.getCentreY()),
                           juce::Point<int> (o.getCentreX(), o.getY()), juce::Point<int> (o.getCentreX(), o.getBottom() - 1) })
            EXPECT_EQ (image.getPixelAt (edge.x, edge.y), accent) << edge.toString();
        EXPECT_NE (image.getPixelAt (o.getX() + 1, o.getCentreY()), accent);   // the half-covered inner column
        EXPECT_NE (image.getPixelAt (o.getX(), o.getY()), accent);             // the rounded corner
        EXPECT_TRUE (samePixels (image, o.reduced (3), unfocused, o.reduced (3).getPosition()));
    }
}

TEST (EditorFocus, FocusThatTheKeyboardDidNotMoveDrawsNothing)
{
    ShownEditor shown;
    auto& inspect = shown.inspect;
    const auto unfocused = inspect.render();

    // The window, a knob and a switch focused as a click or the host focuses them.
    for (auto* control : { static_cast<juce::Component*> (&shown.editor), static_cast<juce::Component*> (&inspect.slider (2)),
                           static_cast<juce::Component*> (&inspect.switchButton (3)) })
    {
        control->grabKeyboardFocus();
        message_loop::runFor (50);
        ASSERT_TRUE (control->hasKeyboardFocus (false));
        EXPECT_TRUE (inspect.focusOutline().isEmpty());
        EXPECT_TRUE (samePixels (inspect.render(), unfocused.getBounds(), unfocused, {}));
    }

    // Once a key is pressed the outline shows; a mouse press anywhere in the window takes it away.
    shown.press (juce::KeyPress ('x'));
    message_loop::runFor (50);
    EXPECT_FALSE (inspect.focusOutline().isEmpty());
    shown.click ({ 400, 45 });
    EXPECT_TRUE (inspect.focusOutline().isEmpty());
    EXPECT_TRUE (samePixels (inspect.render(), unfocused.getBounds(), unfocused, {}));
}
