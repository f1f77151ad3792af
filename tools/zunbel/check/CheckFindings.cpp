/*
 * Turns one file's measured figures into findings, each with a severity, a sentence of evidence
 * and, where a setting helps, the plug-in settings to apply. findingsFor runs the rules over a
 * finished measurement in a fixed order: damage, silence, stereo faults, channel faults, silent
 * edges. Several rules return early, so that one cause is not reported under several names. The
 * list is then sorted worst first, and fixOf merges its settings into one set in that order. The
 * rules read the measurement and append to a shared vector; they keep nothing between files.
 */
#include "check/CheckFindings.h"

#include "preset/FactoryPresets.h"

#include <cmath>
#include <limits>

namespace
{
    // Where a figure becomes a finding.
    constexpr double inversionGainLu = 1.0;         // the fold to mono louder with a channel inverted
    constexpr double polarityShareBelowZero = 0.5;  // of the 400 ms windows
    constexpr double bassOutOfPhase = -0.15;        // correlation below the split over the file
    constexpr double bassShareBelowZero = 0.5;      // of the windows that carry bass
    constexpr double identicalWidthDb = -90.0;      // side this far below mid: the same signal
    constexpr double silentChannelDb = -80.0;       // RMS of a channel that carries nothing
    constexpr double dcOffsetDb = -50.0;
    constexpr double balanceDb = 3.0;
    // Two unrelated channels of energy 1 each make 2 in stereo. Their fold (l + r) / 2 has energy
    // 0.5 and is heard on two loudspeakers, which makes 1: half as much, or 3 LU less. The limit
    // leaves 1 LU above that.
    constexpr double monoLossLu = 4.0;              // uncorrelated channels lose 3 LU
    constexpr juce::int64 clippedFlatTops = 3;      // over both channels
    constexpr double edgeSilenceSeconds = 0.5;
    constexpr double infinite = std::numeric_limits<double>::infinity();

    juce::String number (double value, int decimals = 1)
    {
        return figureText (value, decimals, true);
    }

    // Rounded for the reader only: a share of 0.496 reads 50 % but still fails a rule that asks
    // for 0.5.
    juce::String percent (double share)
    {
        return juce::String (juce::roundToInt (share * 100.0)) + " %";
    }

    juce::String sideName (int channel)
    {
        return channel == 0 ? "left" : "right";
    }

    juce::String bassSplit()
    {
        return juce::String (Measurement::bassSplitHz, 0) + " Hz";
    }

    // The preset is looked up only when there are settings; without a match its name stays empty.
    // The values go into Finding by position, so they must follow the order of its fields.
    Finding make (const juce::String& id, Severity severity, const juce::String& evidence, juce::StringArray fix = {},
                  const juce::String& levelChange = {})
    {
        const auto* preset = fix.isEmpty() ? nullptr : factoryPresetFor (fix);
        return { id, severity, evidence, fix, preset != nullptr ? juce::String (preset->name) : juce::String(), levelChange };
    }

    // The pan that brings the louder channel down to the other: the plug-in's balance is linear,
    // the louder side scaled by 1 - |pan|.
    juce::String panFor (double leftMinusRightDb)
    {
        // With the left channel 6.02 dB louder, the right has half its amplitude: 1 - 0.5 gives
        // pan=50.0, which scales the left by 0.5. A positive pan lowers the left channel, a
        // negative one the right.
        const auto pan = (1.0 - std::pow (10.0, -std::abs (leftMinusRightDb) / 20.0)) * 100.0;
        return "pan=" + juce::String ((leftMinusRightDb > 0.0 ? 1.0 : -1.0) * pan, 1);
    }

    // What a fold to mono loses, in LU; infinite when the fold cancels out.
    double foldLoss (const std::optional<double>& loss, bool silent)
    {
        // Silence takes precedence over the loudness figures. A missing loss in a fold that is not
        // silent counts as 0 and so raises no fold-loss finding.
        return silent ? infinite : loss.value_or (0.0);
    }

    juce::String lossText (double loss)
    {
        return std::isinf (loss) ? juce::String ("everything") : figureText (loss, 1) + " LU";
    }

    bool bassPresent (const StereoFigures& s)
    {
        return s.bassRmsDb && *s.bassRmsDb >= Measurement::bassPresentDb;
    }

    // A whole channel inverted: folding to mono loses clearly less with one channel inverted back
    // than as it is, over the whole band, and neither band (below and above the bass split)
    // folds louder as it is; in most windows the correlation is below zero.
    bool wholeChannelInverted (const Measurement& m)
    {
        // The caller must have made sure that m.stereo is set.
        const auto& s = *m.stereo;
        const auto asIs = foldLoss (m.monoLossLu(), m.monoFoldSilent());
        const auto inverted = foldLoss (m.invertedLossLu(), m.invertedFoldSilent());
        // For l = -r the fold cancels as it is and loses nothing once inverted back: infinite
        // against 0. The infinite case has its own branch because two cancelled folds would give
        // infinity minus infinity. With finite figures, 9.0 against 0.5 LU passes with a gain of
        // 8.5, while 3.0 against 2.5 does not.
        const bool louderInverted = std::isinf (asIs) ? ! std::isinf (inverted) : asIs - inverted >= inversionGainLu;
        // A band without energy has no say. A band that is there must fold louder inverted, and a
        // gain of exactly 0 fails, so a file with only its bass or only its treble reversed is not
        // taken for an inverted channel.
        const bool bassAgrees = ! bassPresent (s) || s.bassInversionGainDb.value_or (0.0) > 0.0;
        const bool trebleAgrees = ! s.trebleInversionGainDb || *s.trebleInversionGainDb > 0.0;
        return louderInverted && bassAgrees && trebleAgrees && s.shareBelowZero.value_or (0.0) >= polarityShareBelowZero;
    }

    // The average alone is not enough, since one loud passage can pull it down; at least half of
    // the windows with bass must lie below zero too.
    bool bassOutOfPhaseIn (const StereoFigures& s)
    {
        return bassPresent (s) && s.bassCorrelation && *s.bassCorrelation <= bassOutOfPhase
            && s.bassShareBelowZero.value_or (0.0) >= bassShareBelowZero;
    }

    void findPhaseFaults (const Measurement& m, std::vector<Finding>& found)
    {
        const auto& s = *m.stereo;
        const auto asIs = foldLoss (m.monoLossLu(), m.monoFoldSilent());
        const auto inverted = foldLoss (m.invertedLossLu(), m.invertedFoldSilent());
        const auto correlationText = s.correlation ? number (*s.correlation, 2) : undefinedFigure();

        // The widest cause is tested first. An inverted channel can also push the bass correlation
        // below zero and make the fold lose, so going on would report the same fault again, with
        // advice against the very fix suggested here.
        if (wholeChannelInverted (m))
        {
            found.push_back (make ("polarity-inverted", Severity::error,
                                   "one channel's polarity is inverted: correlation " + correlationText + " over the file, below 0 in "
                                       + percent (s.shareBelowZero.value_or (0.0)) + " of the 400 ms windows; folded to mono it loses "
                                       + lossText (asIs) + ", with one channel inverted back " + lossText (inverted)
                                       + (s.bassCorrelation ? ", below " + bassSplit() + " correlation " + number (*s.bassCorrelation, 2) : juce::String()),
                                   { "invertR=on" }));
            return;
        }

        // When this holds, both bass figures dereferenced below exist: a missing share counts as 0
        // and fails the test.
        if (bassOutOfPhaseIn (s))
        {
            found.push_back (make ("bass-out-of-phase", Severity::warning,
                                   "the bass is out of phase between the channels: correlation below " + bassSplit() + " "
                                       + number (*s.bassCorrelation, 2) + ", below 0 in " + percent (*s.bassShareBelowZero)
                                       + " of the 400 ms windows with bass, while the rest of the file is not inverted"
                                       + " (folded to mono it loses " + lossText (asIs) + "); mend it at its source (a stem or"
                                       + " microphone with its polarity or timing wrong): inverting a channel would turn the rest"
                                       + " over and bass mono would cancel the bass, so no setting is suggested"));
            return;
        }

        if (std::isinf (asIs) || asIs >= monoLossLu)
            found.push_back (make ("mono-fold-loss", Severity::warning,
                                   "folded to mono the file loses " + lossText (asIs) + " (correlation " + correlationText
                                       + " over the file): much of the image cancels in mono; narrowing it would only lower the"
                                       + " stereo level, so no setting is suggested"));
    }

    void findStereoFaults (const Measurement& m, std::vector<Finding>& found)
    {
        const auto& s = *m.stereo;
        const auto& left = m.channels[0];
        const auto& right = m.channels[1];

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& quiet = m.channels[(size_t) channel];
            const auto& other = m.channels[(size_t) (1 - channel)];
            // A channel without an RMS becomes minus infinity, which passes the test for silence
            // and fails the one for signal, so two empty channels give no finding here.
            const auto quietDb = quiet.rmsDb.value_or (-infinite), otherDb = other.rmsDb.value_or (-infinite);
            if (quietDb <= silentChannelDb && otherDb > silentChannelDb)
            {
                // The mono fold halves a channel whose partner is silent, (l + 0) / 2, a drop of
                // 6.02 dB that the gain puts back. The return keeps the balance rule from
                // reporting the same gap with a pan.
                found.push_back (make ("one-channel-silent", Severity::error,
                                       "the " + sideName (channel) + " channel is silent (RMS "
                                           + (quiet.rmsDb ? figureText (*quiet.rmsDb, 1) + " dBFS" : undefinedFigure() + ", no signal at all")
                                           + " against " + figureText (otherDb, 1) + " dBFS): a mono signal on one side",
                                       { "mono=on", "gain=6.02" }, "the silent channel then carries the other"));
                return;
            }
        }

        if (s.widthDb && *s.widthDb <= identicalWidthDb)
        {
            found.push_back (make ("identical-channels", Severity::info,
                                   "the two channels are the same signal (side " + figureText (-*s.widthDb, 0)
                                       + " dB below mid): mono in a stereo file"));
            return;
        }

        findPhaseFaults (m, found);

        // Runs after a phase finding too, as a file can have both faults. The balance is set only
        // when both channels have an RMS, so the two levels printed below exist.
        if (s.balanceDb && std::abs (*s.balanceDb) >= balanceDb)
        {
            const auto tilt = *s.balanceDb;
            found.push_back (make ("one-sided-balance", Severity::warning,
                                   "the " + sideName (tilt > 0.0 ? 0 : 1) + " channel is " + figureText (std::abs (tilt), 1)
                                       + " dB louder (RMS L " + figureText (*left.rmsDb, 1) + ", R " + figureText (*right.rmsDb, 1) + " dBFS)",
                                   { panFor (tilt) }, "the balance fix lowers the louder channel"));
        }
    }

    // The gain that brings a true peak under the limit, rounded down to a tenth of a dB with
    // a twentieth to spare.
    double gainUnder (double truePeakDb, double limitDb)
    {
        // For a peak of 0.3 and a limit of -1.0 the sum is -1.35, rounded down to -1.4, which
        // leaves the peak at -1.1. Rounding towards zero could end above the limit: a peak of 0.34
        // would get -1.3 and stay at -0.96.
        return std::floor ((limitDb - truePeakDb - 0.05) * 10.0) / 10.0;
    }

    void findChannelFaults (const Measurement& m, const FindingLimits& limits, std::vector<Finding>& found)
    {
        // Both lists are filled before the rules below run, because the true peak rule must know
        // whether the DC fix will be suggested as well.
        juce::StringArray offsets, clipped;
        juce::int64 flatTops = 0;
        for (size_t channel = 0; channel < m.channels.size(); ++channel)
        {
            const auto& c = m.channels[channel];
            const auto name = m.channels.size() == 1 ? juce::String ("mono") : juce::String (channel == 0 ? "L" : "R");
            if (c.dcDb && *c.dcDb >= dcOffsetDb)
                offsets.add (name + " " + number (c.dc, 4) + " (" + figureText (*c.dcDb, 1) + " dBFS)");
            if (c.clippedRuns > 0)
                clipped.add (name + " " + juce::String (c.clippedRuns) + " at " + figureText (*c.samplePeakDb, 1) + " dBFS");
            flatTops += c.clippedRuns;
        }

        // The count runs over both channels, so 2 on the left and 1 on the right are enough. The
        // run length is quoted from the first channel, as the counters are all built with the same
        // sample rate and step.
        if (flatTops >= clippedFlatTops)
            found.push_back (make ("clipping", Severity::error,
                                   "clipped: flat tops at the peak (runs of " + juce::String (m.channels[0].flatTopRun)
                                       + " or more equal samples, the waveform rising into them and falling away on the same side): "
                                       + clipped.joinIntoString ("; ") + ", true peak " + number (m.truePeakDb().value_or (Measurement::floorDb), 1)
                                       + " dBTP; no setting restores the lost crests"));

        if (const auto truePeak = m.truePeakDb(); truePeak && *truePeak > limits.truePeakDb)
        {
            // Taking an offset out (the DC fix, found here too) can raise the true peak: the gain
            // then brings the higher of the two under.
            const auto peakAfterFixes = offsets.isEmpty() ? *truePeak : std::max (*truePeak, m.truePeakWithoutOffsetDb.value_or (*truePeak));
            // With a true peak of -0.8, or -0.2 once the offset is out, and a limit of -1.0, the
            // gain follows the -0.2 and comes to -0.9. The severity still follows the peak as
            // measured.
            const auto gain = gainUnder (peakAfterFixes, limits.truePeakDb);
            found.push_back (make ("true-peak", *truePeak > 0.0 ? Severity::error : Severity::warning,
                                   "true peak " + number (*truePeak, 1) + " dBTP, above the " + number (limits.truePeakDb, 1)
                                       + " dBTP limit (sample peak " + number (m.samplePeakDb().value_or (Measurement::floorDb), 1)
                                       + " dBFS)" + (*truePeak > 0.0 ? juce::String (": it clips in a converter or an encoder") : juce::String()),
                                   { "gain=" + juce::String (gain, 1) },
                                   "the gain that brings the true peak under " + number (limits.truePeakDb, 1) + " dBTP"));
        }

        if (! offsets.isEmpty())
            found.push_back (make ("dc-offset", Severity::warning, "DC offset " + offsets.joinIntoString (", "), { "dc=on" }));
    }

    void findSilentEdges (const Measurement& m, std::vector<Finding>& found)
    {
        for (const auto& [id, frames, where] : { std::tuple { "silence-at-start", m.leadingSilentFrames, "starts" },
                                                 std::tuple { "silence-at-end", m.trailingSilentFrames, "ends" } })
        {
            const auto seconds = (double) frames / m.sampleRate;
            if (seconds >= edgeSilenceSeconds)
                found.push_back (make (id, Severity::info, juce::String (where) + " with " + figureText (seconds, 2) + " s below "
                                                               + juce::String (Measurement::silenceDb, 0) + " dBFS"));
        }
    }
}

juce::String nameOf (Severity severity)
{
    switch (severity)
    {
        case Severity::error:   return "error";
        case Severity::warning: return "warning";
        case Severity::info:    break;
    }
    return "info";
}

// Compares against nameOf, so each name is spelled in one place. The match is exact, including
// case.
std::optional<Severity> severityNamed (const juce::String& name)
{
    for (const auto severity : { Severity::info, Severity::warning, Severity::error })
        if (name == nameOf (severity))
            return severity;
    return std::nullopt;
}

std::vector<Finding> findingsFor (const Measurement& m, const FindingLimits& limits)
{
    std::vector<Finding> found;
    if (m.isCutShort())
        found.push_back (make ("truncated", Severity::error,
                               "the file is damaged: its audio data stops after " + figureText (m.seconds(), 2) + " s of the "
                                   + figureText ((double) m.declaredFrames / m.sampleRate, 2)
                                   + " s its header announces; only what is there was checked"));

    // Silence ends the run, since the other rules would have nothing to judge. The list needs no
    // sorting here: the one finding that can come before is an error, and this is a warning.
    if (m.isSilent())
    {
        found.push_back (make ("silent", Severity::warning, m.frames == 0 ? "the file holds no audio"
                                                                         : "the file is silent (nothing above " + juce::String (Measurement::silenceDb, 0) + " dBFS)"));
        return found;
    }

    if (m.stereo)
        findStereoFaults (m, found);
    findChannelFaults (m, limits, found);
    findSilentEdges (m, found);

    // The sort must be stable: findings of equal severity keep the order of the rules, and fixOf
    // takes its settings in this order.
    std::stable_sort (found.begin(), found.end(), [] (const Finding& a, const Finding& b) { return a.severity > b.severity; });
    return found;
}

juce::StringArray fixOf (const std::vector<Finding>& findings)
{
    juce::StringArray settings, gains;
    for (const auto& finding : findings)
        for (const auto& setting : finding.fix)
        {
            if (setting.startsWith ("gain="))
            {
                if (gains.isEmpty())
                    settings.add (setting);   // where the gain goes, set below when there are several
                gains.add (setting);
                continue;
            }
            // Repeats are dropped here but not among the gains, where two equal values from two
            // findings both count.
            settings.addIfNotAlreadyThere (setting);
        }

    if (gains.size() > 1)
    {
        double sum = 0.0;
        for (const auto& gain : gains)
            sum += gain.fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
        // Decibels add, so gain=6.02 for a silent channel and gain=-1.4 for a true peak become
        // gain=4.62, in the place the first one held. A single gain keeps its text.
        settings.set (settings.indexOf (gains[0]), "gain=" + juce::String (sum, 2));
    }
    return settings;
}
