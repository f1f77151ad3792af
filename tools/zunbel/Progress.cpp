/*
 * Draws the bar over itself with a carriage return, redraws it only when the whole percent
 * changes, and wipes the line on destruction if anything was drawn.
 */
#include "Progress.h"

#include <cstdio>

#if JUCE_WINDOWS
 #include <io.h>
 static bool stderrIsTerminal() { return _isatty (_fileno (stderr)) != 0; }
#else
 #include <unistd.h>
 static bool stderrIsTerminal() { return isatty (STDERR_FILENO) != 0; }
#endif

Progress::Progress (juce::int64 totalAmount, bool worthShowing)
    : total (totalAmount),
      visible (worthShowing && total > 0 && stderrIsTerminal())
{
}

Progress::~Progress()
{
    if (visible && shownPercent >= 0)
        std::fputs ("\r\033[K", stderr);
}

void Progress::update (juce::int64 done)
{
    if (! visible)
        return;

    // The division is sound because visible requires a total above 0. 300 of 1000 give 30, for
    // which draw() fills 12 of the 40 places.
    const auto percent = (int) (100 * done / total);
    if (percent != shownPercent)
    {
        shownPercent = percent;
        draw (percent);
    }
}

void Progress::draw (int percent) const
{
    constexpr int width = 40;
    const int filled = percent * width / 100;
    std::fprintf (stderr, "\r[%s%s] %3d%%", juce::String::repeatedString ("#", filled).toRawUTF8(),
                  juce::String::repeatedString ("-", width - filled).toRawUTF8(), percent);
    std::fflush (stderr);
}
