#pragma once

#include "check/CheckFindings.h"

// Whether a fix did what it was for and nothing else, judged on the mended file against the
// original: every octave band that carries the music, and the loudness, must stay within 1 dB
// of where they were (or, for a fix that changes the level on purpose, of where that level
// change takes them: the bands must all move with the loudness); the findings the fix was for
// must be gone, and no warning or error may have come.
struct FixProof
{
    static constexpr double toleranceDb = 1.0;
    static constexpr double bandRangeDb = 40.0;   // bands this far below the loudest are not judged

    bool proven() const { return problems.isEmpty(); }

    std::optional<double> loudnessChangeLu;   // mended minus original
    juce::StringArray onPurpose;              // why the level changes, when it does on purpose
    juce::StringArray problems;               // what went wrong, each with its figures
};

FixProof proveFix (const Measurement& original, const std::vector<Finding>& originalFindings,
                   const Measurement& mended, const std::vector<Finding>& mendedFindings);
