// Windows on a real display paint what they are asked to, at most once per frame, and stay quiet
// in between: a plain window of the framework as this build compiles it, and the plug-in's
// editor in its own module, seen on the screen (needs a display).

#include "BuiltModule.h"
#include "EditorAccess.h"
#include "MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "ScreenPixels.h"   // X11, after the headers its names would clash with

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
    struct CountingComponent : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (colour);
        }

        int paints = 0;
        juce::Colour colour = juce::Colours::darkgrey;
    };

    struct ShownWindow
    {
        ShownWindow()
        {
            component.setBounds (100, 100, 200, 120);
            component.addToDesktop (0);
            component.setVisible (true);
            message_loop::runUntil ([this] { return component.paints > 0; }, 3000);
        }

        ~ShownWindow() { component.removeFromDesktop(); }

        CountingComponent component;
    };

    // Where the mono switch lies in an editor of this size: the same layout, built in this process.
    juce::Rectangle<int> monoSwitchArea (int width, int height)
    {
        TamskZunbelProcessor processor;
        TamskZunbelEditor editor (processor);
        editor.setSize (width, height);
        return TamskZunbelEditorInspector (editor).switchButton (3).getBounds();
    }
}

TEST (WindowPaint, AnIdleWindowPaintsARepaintAndStillPaintsAtMostOncePerFrame)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    ShownWindow window;
    auto& component = window.component;
    ASSERT_GT (component.paints, 0) << "the window never painted";

    // Left alone for a while, the window has nothing to do ...
    message_loop::runFor (400);
    const int paintsWhileIdle = component.paints;
    message_loop::runFor (300);
    EXPECT_EQ (component.paints, paintsWhileIdle);

    // ... and a repaint asked for then still reaches the window.
    component.repaint();
    EXPECT_TRUE (message_loop::runUntil ([&] { return component.paints > paintsWhileIdle; }, 2000));

    // Repaints asked for every millisecond are gathered into one paint per frame.
    // A frame as the window times it: the display's rate in whole hertz, 100 where it reports none.
    const int hz = juce::roundToInt (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->verticalFrequencyHz.value_or (0.0));
    const int frameMs = std::max (1, 1000 / (hz != 0 ? hz : 100));
    message_loop::runFor (200);
    const int before = component.paints;
    struct Repainter : juce::Timer
    {
        explicit Repainter (juce::Component& c) : target (c) { startTimer (1); }
        void timerCallback() override { target.repaint(); }
        juce::Component& target;
    } repainter (component);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    message_loop::runFor (500);
    const double elapsedMs = juce::Time::getMillisecondCounterHiRes() - start;
    repainter.stopTimer();
    const int painted = component.paints - before;
    EXPECT_GT (painted, 0);
    EXPECT_LE (painted, (int) (elapsedMs / frameMs) + 2) << "over " << elapsedMs << " ms";
}

// A paint goes to the display at once, not whenever some later request of the process happens to
// send what its connection has buffered: here nothing else is sent after the paint.
TEST (WindowPaint, APaintReachesTheScreenWithoutFurtherTraffic)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    ShownWindow window;
    auto& component = window.component;
    message_loop::runFor (400);

    const auto area = component.getScreenBounds().reduced (10);
    for (auto colour : { juce::Colour (0xffff8000), juce::Colour (0xff0040c0) })
    {
        component.colour = colour;
        const int before = component.paints;
        component.repaint();
        ASSERT_TRUE (message_loop::runUntil ([&] { return component.paints > before; }, 2000));

        // Watched through a connection of its own, without running this process's message loop.
        const auto onScreen = [&]
        {
            const auto pixels = screenPixels (area);
            return ! pixels.empty() && std::all_of (pixels.begin(), pixels.end(),
                                                    [&] (juce::uint32 p) { return p == (colour.getARGB() & 0xffffffu); });
        };
        bool shown = onScreen();
        for (auto start = juce::Time::getMillisecondCounter(); ! shown && juce::Time::getMillisecondCounter() - start < 2000;)
        {
            juce::Thread::sleep (20);
            shown = onScreen();
        }
        EXPECT_TRUE (shown) << "the screen does not show the paint of " << colour.toDisplayString (false);
    }
}

TEST (WindowPaint, VerticalBlankListenersOfAnIdleWindowAreCalled)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    ShownWindow window;
    message_loop::runFor (400);

    int calls = 0;
    {
        juce::VBlankAttachment attachment (&window.component, [&calls] { ++calls; });
        EXPECT_TRUE (message_loop::runUntil ([&] { return calls >= 5; }, 3000)) << calls << " calls";
    }
}

TEST (EditorView, ShowsAParameterChangeOnTheScreenAfterIdlingAndTheSamePixelsOnceChangedBack)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr) << "no display";
    auto instance = built_module::load();
    ASSERT_NE (instance, nullptr);

    juce::AudioProcessorParameter* mono = nullptr;
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (64) == "Mono")
            mono = parameter;
    ASSERT_NE (mono, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (0, 0);
    editor->addToDesktop (0);
    editor->setVisible (true);
    message_loop::runFor (1500);

    const auto area = editor->getScreenBounds();
    const auto idle = screenPixels (area);
    ASSERT_EQ (idle.size(), (size_t) area.getWidth() * (size_t) area.getHeight());

    mono->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (message_loop::runUntil ([&] { return screenPixels (area) != idle; }, 3000))
        << "the switch did not change on the screen";

    // Switched back, the editor shows what it showed before. The switch is repainted alone, and
    // the framework's renderer cuts shapes that reach past the right edge of a clip a 256th of a
    // pixel short, so the last column of the switch's area may come out a level or so different
    // on each layer drawn there: up to 4 in all. Anywhere else the pixels must be the same.
    const int switchLastColumn = monoSwitchArea (editor->getWidth(), editor->getHeight()).getRight() - 1;
    message_loop::runFor (500);
    mono->setValueNotifyingHost (0.0f);
    const auto differences = [&]
    {
        std::map<int, int> largestInColumn;
        const auto now = screenPixels (area);
        for (size_t i = 0; i < std::min (now.size(), idle.size()); ++i)
            for (int shift : { 0, 8, 16 })
            {
                const int d = std::abs ((int) ((now[i] >> shift) & 0xff) - (int) ((idle[i] >> shift) & 0xff));
                if (d > 0)
                    largestInColumn[(int) i % area.getWidth()] = std::max (d, largestInColumn[(int) i % area.getWidth()]);
            }
        return largestInColumn;
    };
    const auto backToIdle = [&]
    {
        const auto columns = differences();
        return columns.empty()
            || (columns.size() == 1 && columns.begin()->first == switchLastColumn && columns.begin()->second <= 4);
    };
    if (! message_loop::runUntil (backToIdle, 3000))
    {
        juce::String columns;
        for (auto [x, largest] : differences())
            columns << " x " << x << " by up to " << largest << ";";
        ADD_FAILURE() << "switched back, the editor does not show what it showed before:" << columns
                      << " (the switch's last column is x " << switchLastColumn << ")";
    }

    instance->editorBeingDeleted (editor.get());
    editor.reset();
    instance.reset();
}
