#pragma once

#include "render/BatchPlan.h"
#include "render/Render.h"
#include "shared/Progress.h"
#include "shared/ToolError.h"

#include <atomic>
#include <mutex>

// What a batch render tells the user: a line on standard output for every file written, a
// one-line error on standard error for every file that failed, and on a terminal one progress
// line for the whole batch (files done, time left), redrawn a few times a second.
class BatchReport : private juce::Timer
{
public:
    explicit BatchReport (const BatchPlan& plan);
    ~BatchReport() override;

    // From any thread, about the plan's entry of that index.
    void progress (size_t entry, juce::int64 framesDone, juce::int64 frames);
    void written (size_t entry, const RenderResult& result, double sampleRate);
    void failed (size_t entry, const ToolFailure& failure);

    // The last line: how many files, how much audio, how fast.
    void finish();

private:
    void timerCallback() override;
    void redraw();
    void print (std::FILE* stream, const juce::String& line);
    juce::String timeLeft (double doneBytes) const;

    const BatchPlan& plan;
    const double started = juce::Time::getMillisecondCounterHiRes();
    std::unique_ptr<std::atomic<double>[]> doneFractions;   // of each entry
    std::atomic<int> filesWritten { 0 }, filesFailed { 0 };
    const juce::int64 totalBytes;

    std::mutex terminal;            // also guards audioSeconds
    double audioSeconds = 0.0;      // of the files written
    Progress bar;
};
