// The built module's editor in a real window, used from the keyboard the way a user does it: key
// presses and clicks go through the display server's test extension into whatever window has the
// focus, and the host watches its parameters. Which parameter each key changes, to what value,
// and that each change reaches the host as one gesture (begin, one value, end); the order in
// which Tab and Shift+Tab go through the controls; and the focus outline on the screen, which
// shows only while the keyboard is in use (needs a display).

#include "BuiltModule.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "ScreenPixels.h"   // X11, after the headers its names would clash with

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace
{
    // What the host hears from the plug-in's parameters, in order.
    struct HostEvent
    {
        enum Kind { begin, value, end };

        juce::String parameter;
        Kind kind;
        float normalised = 0.0f;
    };

    class HostEars : private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit HostEars (juce::AudioPluginInstance& i) : instance (i)
        {
            for (auto* parameter : instance.getParameters())
                parameter->addListener (this);
        }

        ~HostEars() override
        {
            for (auto* parameter : instance.getParameters())
                parameter->removeListener (this);
        }

        juce::AudioProcessorParameter* find (const juce::String& name) const
        {
            for (auto* parameter : instance.getParameters())
                if (parameter->getName (64) == name)
                    return parameter;
            return nullptr;
        }

        // The events so far, each written as the host shows it: "begin Gain", "Gain = 0.1",
        // "end Gain".
        juce::StringArray heard() const
        {
            juce::StringArray lines;
            for (const auto& e : events)
            {
                if (e.kind == HostEvent::value)
                    lines.add (e.parameter + " = " + find (e.parameter)->getText (e.normalised, 64));
                else
                    lines.add ((e.kind == HostEvent::begin ? "begin " : "end ") + e.parameter);
            }
            return lines;
        }

        bool endHeard() const
        {
            return std::any_of (events.begin(), events.end(), [] (const HostEvent& e) { return e.kind == HostEvent::end; });
        }

        void clear() { events.clear(); }

    private:
        void parameterValueChanged (int index, float newValue) override
        {
            events.push_back ({ instance.getParameters()[index]->getName (64), HostEvent::value, newValue });
        }

        void parameterGestureChanged (int index, bool starting) override
        {
            events.push_back ({ instance.getParameters()[index]->getName (64), starting ? HostEvent::begin : HostEvent::end });
        }

        juce::AudioPluginInstance& instance;
        std::vector<HostEvent> events;
    };

    struct Key
    {
        KeySym symbol;
        bool shift = false;
        bool control = false;
    };

    // Key presses and clicks as a user makes them, through the display server's test extension.
    class User
    {
    public:
        User() : display (XOpenDisplay (nullptr)) {}
        ~User()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }

        bool canType() const
        {
            int event, error, major, minor;
            return display != nullptr && XTestQueryExtension (display, &event, &error, &major, &minor);
        }

        void press (Key key)
        {
            const auto code = [this] (KeySym s) { return XKeysymToKeycode (display, s); };
            if (key.shift)   XTestFakeKeyEvent (display, code (XK_Shift_L), True, CurrentTime);
            if (key.control) XTestFakeKeyEvent (display, code (XK_Control_L), True, CurrentTime);
            XTestFakeKeyEvent (display, code (key.symbol), True, CurrentTime);
            XTestFakeKeyEvent (display, code (key.symbol), False, CurrentTime);
            if (key.control) XTestFakeKeyEvent (display, code (XK_Control_L), False, CurrentTime);
            if (key.shift)   XTestFakeKeyEvent (display, code (XK_Shift_L), False, CurrentTime);
            XSync (display, False);
        }

        void click (juce::Point<int> onScreen)
        {
            XTestFakeMotionEvent (display, -1, onScreen.x, onScreen.y, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XSync (display, False);
        }

    private:
        Display* display;
    };

    // The built module, its editor open in a window at the screen's corner, the host listening.
    struct OpenEditor
    {
        OpenEditor()
        {
            if (instance == nullptr)
                return;
            ears = std::make_unique<HostEars> (*instance);
            editor.reset (instance->createEditorIfNeeded());
            if (editor == nullptr)
                return;
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            message_loop::runFor (1500);
        }

        ~OpenEditor()
        {
            if (editor != nullptr)
                instance->editorBeingDeleted (editor.get());
            editor.reset();
            ears.reset();
            instance.reset();
        }

        // A click on the title row, where nothing reacts to it: the window takes the keyboard
        // focus, no control has it.
        void focusTheWindow()
        {
            user.click (editor->getScreenPosition() + juce::Point<int> (400, 45));
            message_loop::runFor (300);
        }

        // Presses the keys, then waits for the gesture to end (or a while, when none is expected)
        // and says what the host heard.
        juce::StringArray type (const std::vector<Key>& keys, bool gestureExpected)
        {
            ears->clear();
            for (const auto& key : keys)
                user.press (key);
            if (gestureExpected)
                message_loop::runUntil ([this] { return ears->endHeard(); }, 3000);
            message_loop::runFor (gestureExpected ? 50 : 300);
            return ears->heard();
        }

        std::unique_ptr<juce::AudioPluginInstance> instance = built_module::load();
        std::unique_ptr<HostEars> ears;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        User user;
    };

    juce::StringArray gesture (const juce::String& parameter, const juce::String& shown)
    {
        return { "begin " + parameter, parameter + " = " + shown, "end " + parameter };
    }

    const Key tab { XK_Tab }, backTab { XK_Tab, true };

    class EditorKeyboard : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
            open = std::make_unique<OpenEditor>();
            ASSERT_NE (open->editor, nullptr);
            ASSERT_TRUE (open->user.canType()) << "the display has no test extension";
        }

        std::unique_ptr<OpenEditor> open;
    };
}

TEST_F (EditorKeyboard, EachKeyChangesTheFocusedControlInOneHostGesture)
{
    open->focusTheWindow();

    // From the defaults, in order; parameter null: the key changes nothing and the host hears
    // nothing (at an end, at the default, or a key with a modifier the knob leaves alone).
    struct Case { std::vector<Key> keys; const char* parameter; const char* shown; };
    const Case cases[] {
        { { tab },                nullptr, nullptr },
        { { { XK_Right } },       "Gain", "0.1" },
        { { { XK_Up } },          "Gain", "0.2" },
        { { { XK_Left } },        "Gain", "0.1" },
        { { { XK_Down } },        "Gain", "0.0" },
        { { { XK_Page_Up } },     "Gain", "1.0" },
        { { { XK_Page_Down } },   "Gain", "0.0" },
        { { { XK_End } },         "Gain", "24.0" },
        { { { XK_Up } },          nullptr, nullptr },
        { { { XK_Home } },        "Gain", "-24.0" },
        { { { XK_Delete } },      "Gain", "0.0" },
        { { { XK_Delete } },      nullptr, nullptr },
        { { { XK_Right, false, true } }, nullptr, nullptr },
        { { tab },                nullptr, nullptr },
        { { { XK_Right } },       "Pan", "1" },
        { { { XK_Page_Down } },   "Pan", "-9" },
        { { { XK_Home } },        "Pan", "-100" },
        { { { XK_BackSpace } },   "Pan", "0" },
        { { tab },                nullptr, nullptr },
        { { { XK_Page_Up } },     "Width", "110" },
        { { { XK_End } },         "Width", "200" },
        { { { XK_Delete } },      "Width", "100" },
        { { tab },                nullptr, nullptr },
        { { { XK_Right } },       "Bass Mono Freq", "121" },
        { { { XK_Page_Up } },     "Bass Mono Freq", "131" },
        { { { XK_Home } },        "Bass Mono Freq", "40" },
        { { { XK_Left } },        nullptr, nullptr },
        { { { XK_Delete } },      "Bass Mono Freq", "120" },
        { { tab },                nullptr, nullptr },
        { { { XK_space } },       "Invert L", "On" },
        { { { XK_Return } },      "Invert L", "Off" },
        { { { XK_Right } },       nullptr, nullptr },
        { { backTab },            nullptr, nullptr },
        { { { XK_Right } },       "Bass Mono Freq", "121" },
        { { { XK_Left } },        "Bass Mono Freq", "120" },
    };

    for (const auto& c : cases)
    {
        const auto expected = c.parameter != nullptr ? gesture (c.parameter, c.shown) : juce::StringArray();
        const auto heard = open->type (c.keys, c.parameter != nullptr);
        EXPECT_EQ (heard, expected) << "key " << XKeysymToString (c.keys.front().symbol)
                                    << (c.keys.front().control ? " with Control" : "") << ": heard "
                                    << heard.joinIntoString ("; ") << ", expected " << expected.joinIntoString ("; ");
    }
}

// Tab goes through the knobs from left to right, then the switches, and back to the first knob;
// Shift+Tab the other way round. Each control is found by the parameter that its key changes.
TEST_F (EditorKeyboard, TabAndShiftTabGoThroughTheControlsInOrder)
{

    struct Control { const char* parameter; Key change, undo; const char* changed; };
    const Control order[] {
        { "Gain", { XK_Up }, { XK_Down }, "0.1" },
        { "Pan", { XK_Up }, { XK_Down }, "1" },
        { "Width", { XK_Up }, { XK_Down }, "101" },
        { "Bass Mono Freq", { XK_Up }, { XK_Down }, "121" },
        { "Invert L", { XK_space }, { XK_space }, "On" },
        { "Invert R", { XK_space }, { XK_space }, "On" },
        { "Swap L/R", { XK_space }, { XK_space }, "On" },
        { "Mono", { XK_space }, { XK_space }, "On" },
        { "Bass Mono", { XK_space }, { XK_space }, "On" },
        { "DC Filter", { XK_space }, { XK_space }, "On" },
    };
    const int count = (int) std::size (order);

    struct Walk { Key key; int presses; int reaches; };
    std::vector<Walk> walks;
    for (int i = 0; i < count; ++i)
    {
        walks.push_back ({ tab, i + 1, i });
        walks.push_back ({ backTab, count - i, i });
    }
    walks.push_back ({ tab, count + 1, 0 });          // on past the last switch to the first knob
    walks.push_back ({ backTab, count + 1, count - 1 });

    for (const auto& walk : walks)
    {
        open->focusTheWindow();
        EXPECT_TRUE (open->type (std::vector<Key> ((size_t) walk.presses, walk.key), false).isEmpty());

        const auto& control = order[walk.reaches];
        const auto heard = open->type ({ control.change }, true);
        EXPECT_EQ (heard, gesture (control.parameter, control.changed))
            << walk.presses << " x " << (walk.key.shift ? "Shift+Tab" : "Tab") << " should reach " << control.parameter
            << "; heard " << heard.joinIntoString ("; ");
        open->type ({ control.undo }, true);
    }
}

// The outline appears around the control that Tab moved the focus to, and nowhere else; a mouse
// click on a control takes it away again, and the window shows what it showed before, pixel for
// pixel.
TEST_F (EditorKeyboard, TheFocusOutlineShowsOnTheScreenOnlyWhileTheKeyboardIsUsed)
{
    open->focusTheWindow();

    const auto area = open->editor->getScreenBounds();
    const auto idle = screenPixels (area);
    ASSERT_EQ (idle.size(), (size_t) area.getWidth() * (size_t) area.getHeight());

    // Where each pixel differs from the idle window.
    const auto changes = [&]
    {
        const auto now = screenPixels (area);
        juce::RectangleList<int> changed;
        for (size_t i = 0; i < std::min (now.size(), idle.size()); ++i)
            if (now[i] != idle[i])
                changed.addWithoutMerging ({ (int) i % area.getWidth(), (int) i / area.getWidth(), 1, 1 });
        changed.consolidate();
        return changed;
    };
    const juce::uint32 accent = 0x7fffd4;
    const auto accentAt = [&] (juce::Point<int> p)
    {
        const auto pixels = screenPixels ({ area.getX() + p.x, area.getY() + p.y, 1, 1 });
        return ! pixels.empty() && pixels.front() == accent;
    };

    // At 820 x 420: the gain knob's column (title, knob and value box) is {32, 90, 164, 166},
    // its outline 2 pixels inside it across and 2 beyond it up and down; the first switch is
    // {32, 297, 103, 34}, its outline 3 pixels around it.
    struct Stop { std::vector<Key> keys; juce::Rectangle<int> outline; };
    for (const auto& stop : { Stop { { tab }, { 34, 88, 160, 170 } },
                              Stop { { tab, tab, tab, tab }, { 29, 294, 109, 40 } } })
    {
        for (const auto& key : stop.keys)
            open->user.press (key);
        ASSERT_TRUE (message_loop::runUntil ([&] { return changes().getBounds() == stop.outline; }, 3000))
            << "changed on the screen: " << changes().getBounds().toString() << ", outline expected at " << stop.outline.toString();
        const auto o = stop.outline;
        for (auto edge : { juce::Point<int> (o.getX(), o.getCentreY()), juce::Point<int> (o.getRight() - 1, o.getCentreY()),
                           juce::Point<int> (o.getCentreX(), o.getY()), juce::Point<int> (o.getCentreX(), o.getBottom() - 1) })
            EXPECT_TRUE (accentAt (edge)) << "no accent at " << edge.toString();
    }

    // A click on the pan knob (which focuses it and leaves its value alone): no outline there.
    open->user.click (area.getPosition() + juce::Point<int> (278, 172));
    message_loop::runFor (300);
    EXPECT_TRUE (message_loop::runUntil ([&] { return changes().isEmpty(); }, 3000))
        << "after a click, still changed: " << changes().getBounds().toString();
}
