#pragma once

#include <juce_core/juce_core.h>

// A one-line progress bar on standard error, drawn only when it is a terminal and the job is
// long enough to be worth watching; otherwise it prints nothing.
class Progress
{
public:
    Progress (juce::int64 total, bool worthShowing);
    ~Progress();

    void update (juce::int64 done);

private:
    void draw (int percent) const;

    juce::int64 total;
    bool visible;
    int shownPercent = -1;
};
