/*
 * Draws a progress bar over itself on one terminal line: update() redraws only on a visible
 * change, and clear() wipes the line and sets shownPercent to -1, which stands for no bar on
 * screen.
 */
#include "shared/Progress.h"

#include "platform/Platform.h"

#include <cstdio>

Progress::Progress (juce::int64 totalAmount, bool worthShowing)
    : total (totalAmount),
      visible (worthShowing && total > 0 && Platform::standardErrorIsTerminal())
{
}

Progress::~Progress()
{
    clear();
}

void Progress::clear()
{
    if (visible && shownPercent >= 0)
        std::fputs ("\r\033[K", stderr);
    shownPercent = -1;
}

void Progress::update (juce::int64 done, const juce::String& note)
{
    if (! visible)
        return;

    // A visible bar has a total above zero, so this cannot divide by zero; done beyond total stays
    // at 100.
    const auto percent = (int) (100 * std::min (done, total) / total);
    if (percent != shownPercent || note != shownNote)
    {
        shownPercent = percent;
        shownNote = note;
        draw (percent);
    }
}

void Progress::draw (int percent) const
{
    constexpr int width = 40;
    // 37 percent fills 14 of the 40 places.
    const int filled = percent * width / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%%s\033[K", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent, shownNote.toRawUTF8());
    std::fflush (stderr);
}
