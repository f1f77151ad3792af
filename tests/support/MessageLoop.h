#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace juce::detail
{
    // The framework's own message loop step (it has no public form that blocks until the next
    // event without modal loops): waits for the next message or window event and dispatches it.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// Runs the message loop the way a host does, blocking between events.
namespace message_loop
{
    // Until the condition holds or the time is up; says whether the condition held.
    inline bool runUntil (const std::function<bool()>& condition, int milliseconds)
    {
        bool timeUp = false;
        auto alive = std::make_shared<bool> (true);
        juce::Timer::callAfterDelay (milliseconds, [&timeUp, alive] { if (*alive) timeUp = true; });
        while (! condition() && ! timeUp)
            juce::detail::dispatchNextMessageOnSystemQueue (false);
        *alive = false;
        return condition();
    }

    inline void runFor (int milliseconds)
    {
        runUntil ([] { return false; }, milliseconds);
    }

    // Every message and event already waiting, without waiting for more.
    inline void dispatchPending()
    {
        while (juce::detail::dispatchNextMessageOnSystemQueue (true)) {}
    }
}
