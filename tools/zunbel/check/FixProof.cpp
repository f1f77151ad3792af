/*
 * Compares the measurements and findings of a file before and after mending and collects each
 * objection as a line of text; an empty list is the proof. The loudness change is worked out
 * first, because the octave bands are then judged against it when the level was meant to move.
 */
#include "check/FixProof.h"

#include <cmath>

namespace
{
    juce::String signedDb (double value, const char* unit)
    {
        // Only the plus is added here, as a negative number brings its own sign.
        return (value >= 0.0 ? "+" : "") + juce::String (value, 1) + " " + unit;
    }

    bool hasFinding (const std::vector<Finding>& findings, const juce::String& id)
    {
        return std::any_of (findings.begin(), findings.end(), [&] (const Finding& f) { return f.id == id; });
    }
}

FixProof proveFix (const Measurement& original, const std::vector<Finding>& originalFindings,
                   const Measurement& mended, const std::vector<Finding>& mendedFindings)
{
    FixProof proof;
    for (const auto& finding : originalFindings)
        if (! finding.fix.isEmpty() && finding.levelChange.isNotEmpty())
            proof.onPurpose.addIfNotAlreadyThere (finding.levelChange);
    const bool levelOnPurpose = ! proof.onPurpose.isEmpty();

    // Two files without a loudness raise no problem; a loudness on one side only does.
    if (original.integratedLufs && mended.integratedLufs)
        proof.loudnessChangeLu = *mended.integratedLufs - *original.integratedLufs;
    else if (original.integratedLufs.has_value() != mended.integratedLufs.has_value())
        proof.problems.add (mended.integratedLufs ? "the fix made a silent file sound" : "the fix silenced the file");

    const auto reference = levelOnPurpose ? proof.loudnessChangeLu.value_or (0.0) : 0.0;
    if (! levelOnPurpose && proof.loudnessChangeLu && std::abs (*proof.loudnessChangeLu) > FixProof::toleranceDb)
        proof.problems.add ("the loudness moved " + signedDb (*proof.loudnessChangeLu, "LU"));

    if (original.bands && mended.bands)
    {
        double loudest = 0.0;
        for (int band = 0; band < OctaveBands::numBands; ++band)
            loudest = std::max (loudest, original.bands->total (band));
        // Band totals are powers, so 40 dB down is a factor of 10000.
        const auto floor = loudest * std::pow (10.0, -FixProof::bandRangeDb / 10.0);

        for (int band = 0; band < OctaveBands::numBands; ++band)
        {
            const auto before = original.bands->total (band), after = mended.bands->total (band);
            // The first test also keeps a silent file, whose floor is 0, from dividing by zero.
            if (before <= 0.0 || before < floor)
                continue;
            // An emptied band has no logarithm, so it gets a drop far beyond the tolerance.
            const auto change = after > 0.0 ? 10.0 * std::log10 (after / before) : -200.0;
            // With a reference of +3, a band that moved +3.6 passes and one that stayed put fails.
            if (std::abs (change - reference) <= FixProof::toleranceDb)
                continue;
            proof.problems.add ("the " + OctaveBands::name (band) + " octave "
                                + (after > 0.0 ? "moved " + signedDb (change, "dB") : juce::String ("was emptied"))
                                + (levelOnPurpose ? " against " + signedDb (reference, "LU") + " overall" : juce::String()));
        }
    }

    for (const auto& finding : originalFindings)
        if (! finding.fix.isEmpty() && hasFinding (mendedFindings, finding.id))
            proof.problems.add (finding.id + " is still found");

    for (const auto& finding : mendedFindings)
        if (finding.severity >= Severity::warning && ! hasFinding (originalFindings, finding.id))
            proof.problems.add ("it brought " + finding.id + " (" + finding.evidence + ")");

    return proof;
}
