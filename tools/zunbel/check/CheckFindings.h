#pragma once

#include "check/CheckMeasurement.h"

// What `zunbel check` finds wrong with a file, worst first, each with its evidence and the
// plug-in settings that mend it.
enum class Severity { info = 0, warning = 1, error = 2 };

juce::String nameOf (Severity severity);
std::optional<Severity> severityNamed (const juce::String& name);

struct Finding
{
    juce::String id;           // stable: polarity-inverted, bass-out-of-phase, one-channel-silent,
                               // identical-channels, dc-offset, one-sided-balance, mono-fold-loss,
                               // clipping, true-peak, truncated, silence-at-start, silence-at-end, silent
    Severity severity = Severity::info;
    juce::String evidence;     // one sentence with the figures that show it
    juce::StringArray fix;     // "ID=VALUE" settings of the plug-in; empty when no setting mends it
    juce::String preset;       // the factory preset with exactly these settings, if any
    juce::String levelChange;  // why the fix changes the level on purpose, if it does
};

// The limits the rules take from the command line.
struct FindingLimits
{
    double truePeakDb = -1.0;   // dBTP; a true peak above it is a finding
};

std::vector<Finding> findingsFor (const Measurement& measurement, const FindingLimits& limits);

// The settings of all the findings together, in the findings' order, each once; the gains of
// several findings add up to one.
juce::StringArray fixOf (const std::vector<Finding>& findings);
