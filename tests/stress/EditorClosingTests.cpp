// Editors opened and closed while a host thread automates and processes: each editor follows what
// arrives while it is open, and what was queued for it is delivered safely after it closed.

#include "../editor/EditorAccess.h"
#include "MessageLoop.h"
#include "ParamIDs.h"
#include "ProcessorHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace testing_helpers;

namespace
{
    // A host thread that keeps changing two parameters and processing blocks, and can be held
    // between two of its steps.
    class HostThread
    {
    public:
        explicit HostThread (TamskZunbelProcessor& p) : processor (p), thread ([this] { run(); }) {}

        ~HostThread()
        {
            running = false;
            thread.join();
        }

        // Returns once the thread has taken this many more steps.
        void waitForSteps (long count) const
        {
            const long target = steps.load() + count;
            while (steps.load() < target)
                std::this_thread::yield();
        }

        void hold()
        {
            holding = true;
            while (! held.load())
                std::this_thread::yield();
        }

        void release() { holding = false; }

    private:
        void run()
        {
            juce::Random random (3);
            juce::MidiBuffer midi;
            while (running)
            {
                if (holding)
                {
                    held = true;
                    while (holding && running)
                        std::this_thread::yield();
                    held = false;
                    continue;
                }
                processor.apvts.getParameter (ParamIDs::gain)->setValueNotifyingHost (random.nextFloat());
                processor.apvts.getParameter (ParamIDs::mono)->setValueNotifyingHost (random.nextBool() ? 1.0f : 0.0f);
                auto block = noise (2, 256, (unsigned) random.nextInt());
                processor.processBlock (block, midi);
                ++steps;
            }
        }

        TamskZunbelProcessor& processor;
        std::atomic<bool> running { true }, holding { false }, held { false };
        std::atomic<long> steps { 0 };
        std::thread thread;
    };
}

TEST (EditorBehaviour, ClosingWhileAutomationAndMetersArriveIsSafe)
{
    TamskZunbelProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    HostThread host (processor);

    for (int i = 0; i < 20; ++i)
    {
        SCOPED_TRACE ("editor " + std::to_string (i));
        auto editor = std::make_unique<TamskZunbelEditor> (processor);
        TamskZunbelEditorInspector inspect (*editor);
        host.waitForSteps (3);
        message_loop::dispatchPending();
        inspect.tick();

        // Held between two steps, the host has sent everything: once the queued updates are
        // delivered, the editor shows the parameters and meters as they are.
        host.hold();
        message_loop::dispatchPending();
        inspect.tick();
        EXPECT_EQ (inspect.slider (0).getValue(), realValue (processor.apvts, ParamIDs::gain));
        EXPECT_EQ (inspect.switchButton (3).getToggleState(), realValue (processor.apvts, ParamIDs::mono) > 0.5f);
        EXPECT_EQ (inspect.meterLeft().levelDb, processor.peakLeftDb.load());
        EXPECT_EQ (inspect.meterRight().levelDb, processor.peakRightDb.load());
        EXPECT_NEAR (inspect.shownCorrelation(), processor.correlation.load(), 0.005f);
        host.release();

        // Closed while changes arrive; what the host's changes queued for it is handled after.
        host.waitForSteps (3);
        editor.reset();
        host.waitForSteps (3);
        message_loop::dispatchPending();
    }
}
