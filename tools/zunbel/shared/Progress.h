#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on standard error, drawn only when it is a terminal and the job is
// long enough to be worth watching; otherwise it prints nothing.
class Progress
{
public:
    Progress (juce::int64 total, bool worthShowing);
    ~Progress();

    // Redraws the bar when its percentage or the note after it changed.
    void update (juce::int64 done, const juce::String& note = {});

    // Takes the bar off its line so that other text can be printed there; the next update draws it again.
    void clear();

private:
    void draw (int percent) const;

    juce::int64 total;
    bool visible;
    int shownPercent = -1;
    juce::String shownNote;
};
