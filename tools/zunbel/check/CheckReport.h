#pragma once

#include "check/CheckFindings.h"
#include "check/FixProof.h"
#include "shared/ToolError.h"

// The outcome of checking one file, and the three ways `zunbel check` tells it: a few lines for
// people, one JSON object, one CSV row.
struct FileCheck
{
    juce::File file;
    std::optional<ToolFailure> failure;   // the file could not be checked
    Measurement measurement;
    std::vector<Finding> findings;

    // After --fix: where the mended file went, what a check of it found, and whether the fix
    // proved out (a mended file that did not is deleted).
    struct Mended
    {
        juce::File output;
        juce::StringArray settings;
        std::optional<ToolFailure> failure;
        std::vector<Finding> findings;
        FixProof proof;
        juce::String kindChange;   // what was written instead of the input's kind of file, if anything

        bool failed() const { return failure.has_value() || ! proof.proven(); }
    };
    std::optional<Mended> mended;
    juce::String fixSkipped;              // why --fix wrote nothing for a file with findings
};

namespace CheckReport
{
    juce::String text (const FileCheck& check);
    juce::String json (const FileCheck& check);     // one line
    juce::String csvHeader();
    juce::String csvRow (const FileCheck& check);
}
