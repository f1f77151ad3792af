#include "check/CheckFindings.h"

#include "preset/FactoryPresets.h"

#include <cmath>

namespace
{
    // Where a figure becomes a finding.
    constexpr double polarityCorrelation = -0.5;   // whole file, and above the bass split
    constexpr double polarityShareBelowZero = 0.5;
    constexpr double identicalWidthDb = -90.0;     // side this far below mid: the same signal
    constexpr double silentChannelDb = -80.0;      // RMS of a channel that carries nothing
    constexpr double dcOffsetDb = -50.0;
    constexpr double balanceDb = 3.0;
    constexpr double monoLossLu = 4.0;             // uncorrelated channels lose 3 LU
    constexpr double bassOutOfPhase = 0.0;         // correlation below the split
    constexpr double edgeSilenceSeconds = 0.5;

    juce::String number (double value, int decimals = 1)
    {
        return (value >= 0.0 ? "+" : "") + juce::String (value, decimals);
    }

    juce::String percent (double share)
    {
        return juce::String (juce::roundToInt (share * 100.0)) + " %";
    }

    juce::String sideName (int channel)
    {
        return channel == 0 ? "left" : "right";
    }

    Finding make (const juce::String& id, Severity severity, const juce::String& evidence, juce::StringArray fix = {})
    {
        const auto* preset = fix.isEmpty() ? nullptr : factoryPresetFor (fix);
        return { id, severity, evidence, fix, preset != nullptr ? juce::String (preset->name) : juce::String() };
    }

    // The pan that brings the louder channel down to the other: the plug-in's balance is linear,
    // the louder side scaled by 1 - |pan|.
    juce::String panFor (double leftMinusRightDb)
    {
        const auto pan = (1.0 - std::pow (10.0, -std::abs (leftMinusRightDb) / 20.0)) * 100.0;
        return "pan=" + juce::String ((leftMinusRightDb > 0.0 ? 1.0 : -1.0) * pan, 1);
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
            if (quiet.rmsDb <= silentChannelDb && other.rmsDb > silentChannelDb)
            {
                found.push_back (make ("one-channel-silent", Severity::error,
                                       "the " + sideName (channel) + " channel is silent (RMS " + juce::String (quiet.rmsDb, 1)
                                           + " dBFS against " + juce::String (other.rmsDb, 1) + " dBFS): a mono signal on one side",
                                       { "mono=on", "gain=6.02" }));
                return;
            }
        }

        if (s.widthDb <= identicalWidthDb)
        {
            found.push_back (make ("identical-channels", Severity::info,
                                   "the two channels are the same signal (side " + juce::String (-s.widthDb, 0)
                                       + " dB below mid, correlation " + number (s.correlation, 3) + "): mono in a stereo file"));
            return;
        }

        const bool inverted = s.correlation <= polarityCorrelation && s.shareBelowZero >= polarityShareBelowZero
                              && (s.trebleSilent || s.trebleCorrelation <= polarityCorrelation)
                              && (s.bassSilent || s.bassCorrelation <= polarityCorrelation);
        if (inverted)
        {
            found.push_back (make ("polarity-inverted", Severity::error,
                                   "one channel's polarity is inverted: correlation " + number (s.correlation, 2)
                                       + " over the file, below 0 in " + percent (s.shareBelowZero) + " of the 400 ms windows"
                                       + (m.monoFoldSilent() ? juce::String (", silent when folded to mono")
                                                             : ", " + juce::String (m.monoLossLu().value_or (0.0), 1) + " LU lost in mono"),
                                   { "invertR=on" }));
        }
        else if (const auto loss = m.monoLossLu(); m.monoFoldSilent() || (loss && *loss >= monoLossLu))
        {
            const auto lossText = loss ? juce::String (*loss, 1) + " LU" : juce::String ("everything");
            const bool bassToBlame = ! s.bassSilent && s.bassCorrelation < bassOutOfPhase;
            found.push_back (make ("mono-fold-loss", Severity::warning,
                                   "folded to mono the file loses " + lossText + " of loudness; correlation " + number (s.correlation, 2)
                                       + ", below " + juce::String (Measurement::bassSplitHz, 0) + " Hz " + number (s.bassCorrelation, 2)
                                       + (bassToBlame ? juce::String (": the bass is out of phase") : juce::String (": the image is too wide")),
                                   bassToBlame ? juce::StringArray { "bassMono=on", "bassHz=" + juce::String (Measurement::bassSplitHz, 0) }
                                               : juce::StringArray { "width=50" }));
        }

        const auto tilt = s.balanceDb;
        if (std::abs (tilt) >= balanceDb)
            found.push_back (make ("one-sided-balance", Severity::warning,
                                   "the " + sideName (tilt > 0.0 ? 0 : 1) + " channel is " + juce::String (std::abs (tilt), 1)
                                       + " dB louder (RMS L " + juce::String (left.rmsDb, 1) + ", R " + juce::String (right.rmsDb, 1) + " dBFS)",
                                   { panFor (tilt) }));
    }

    void findChannelFaults (const Measurement& m, std::vector<Finding>& found)
    {
        juce::StringArray offsets, clipped;
        for (size_t channel = 0; channel < m.channels.size(); ++channel)
        {
            const auto& c = m.channels[channel];
            const auto name = m.channels.size() == 1 ? juce::String ("mono") : juce::String (channel == 0 ? "L" : "R");
            if (c.dcDb >= dcOffsetDb)
                offsets.add (name + " " + number (c.dc, 4) + " (" + juce::String (c.dcDb, 1) + " dBFS)");
            if (c.clippedRuns > 0 || c.overs > 0)
                clipped.add (name + " " + juce::String (c.fullScaleSamples) + " samples at full scale in "
                             + juce::String (c.clippedRuns) + " runs" + (c.overs > 0 ? ", " + juce::String (c.overs) + " above it" : juce::String())
                             + ", true peak " + number (c.truePeakDb, 1) + " dBTP");
        }

        if (! clipped.isEmpty())
            found.push_back (make ("clipping", Severity::error, "clipped: " + clipped.joinIntoString ("; ")
                                                                    + "; no setting restores the lost peaks"));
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
                found.push_back (make (id, Severity::info, juce::String (where) + " with " + juce::String (seconds, 2) + " s below "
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

std::optional<Severity> severityNamed (const juce::String& name)
{
    for (const auto severity : { Severity::info, Severity::warning, Severity::error })
        if (name == nameOf (severity))
            return severity;
    return std::nullopt;
}

std::vector<Finding> findingsFor (const Measurement& m)
{
    std::vector<Finding> found;
    if (m.isSilent())
    {
        found.push_back (make ("silent", Severity::warning, m.frames == 0 ? "the file holds no audio"
                                                                         : "the file is silent (nothing above " + juce::String (Measurement::silenceDb, 0) + " dBFS)"));
        return found;
    }

    if (m.stereo)
        findStereoFaults (m, found);
    findChannelFaults (m, found);
    findSilentEdges (m, found);

    std::stable_sort (found.begin(), found.end(), [] (const Finding& a, const Finding& b) { return a.severity > b.severity; });
    return found;
}

juce::StringArray fixOf (const std::vector<Finding>& findings)
{
    juce::StringArray settings;
    for (const auto& finding : findings)
        for (const auto& setting : finding.fix)
            settings.addIfNotAlreadyThere (setting);
    return settings;
}
