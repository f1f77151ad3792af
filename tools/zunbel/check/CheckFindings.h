#pragma once

#include "check/CheckMeasurement.h"

// What `zunbel check` finds wrong with a file, worst first, each with its evidence and the
// plug-in settings that mend it.
enum class Severity { info = 0, warning = 1, error = 2 };

juce::String nameOf (Severity severity);
std::optional<Severity> severityNamed (const juce::String& name);

struct Finding
{
    juce::String id;           // stable: polarity-inverted, one-channel-silent, identical-channels,
                               // dc-offset, one-sided-balance, mono-fold-loss, clipping,
                               // silence-at-start, silence-at-end, silent
    Severity severity = Severity::info;
    juce::String evidence;     // one sentence with the figures that show it
    juce::StringArray fix;     // "ID=VALUE" settings of the plug-in; empty when no setting mends it
    juce::String preset;       // the factory preset with exactly these settings, if any
};

std::vector<Finding> findingsFor (const Measurement& measurement);

// The settings of all the findings together, each once, in the findings' order.
juce::StringArray fixOf (const std::vector<Finding>& findings);
