#include "check/CheckReport.h"

namespace
{
    juce::String signedNumber (double value, int decimals)
    {
        return (value >= 0.0 ? "+" : "") + juce::String (value, decimals);
    }

    juce::String orDash (const std::optional<double>& value, int decimals, const juce::String& unit)
    {
        return value ? juce::String (*value, decimals) + " " + unit : juce::String ("-");
    }

    juce::String settingsAsOptions (const juce::StringArray& settings)
    {
        juce::StringArray options;
        for (const auto& setting : settings)
            options.add ("--set " + setting);
        return options.joinIntoString (" ");
    }

    juce::String channelsText (const Measurement& m)
    {
        if (m.fileChannels == 1)
            return "mono";
        if (m.fileChannels == 2)
            return "stereo";
        return juce::String (m.fileChannels) + " channels (the first two checked)";
    }

    juce::String findingLine (const Finding& finding)
    {
        auto line = "  " + nameOf (finding.severity).paddedRight (' ', 8) + " " + finding.id + ": " + finding.evidence;
        if (! finding.fix.isEmpty())
            line << "  -> " << settingsAsOptions (finding.fix)
                 << (finding.preset.isNotEmpty() ? " (preset \"" + finding.preset + "\")" : juce::String());
        return line + "\n";
    }

    juce::StringArray idsOf (const std::vector<Finding>& findings)
    {
        juce::StringArray ids;
        for (const auto& finding : findings)
            ids.add (finding.id);
        return ids;
    }

    juce::String mendedText (const FileCheck& check)
    {
        if (check.fixSkipped.isNotEmpty())
            return "  not mended: " + check.fixSkipped + "\n";
        if (! check.mended)
            return {};

        const auto& mended = *check.mended;
        if (mended.failure)
            return "  not mended: " + mended.failure->message + "\n";

        const auto before = idsOf (check.findings), after = idsOf (mended.findings);
        juce::StringArray gone, left, appeared;
        for (const auto& id : before)
            (after.contains (id) ? left : gone).add (id);
        for (const auto& id : after)
            if (! before.contains (id))
                appeared.add (id);

        juce::String line = "  mended into " + mended.output.getFullPathName() + " with " + settingsAsOptions (mended.settings) + ": ";
        juce::StringArray parts;
        if (! gone.isEmpty())     parts.add ("gone " + gone.joinIntoString (", "));
        if (! left.isEmpty())     parts.add ("still " + left.joinIntoString (", "));
        if (! appeared.isEmpty()) parts.add ("new " + appeared.joinIntoString (", "));
        if (after.isEmpty())      parts.add ("no findings left");
        return line + parts.joinIntoString ("; ") + "\n";
    }

    // Figures for programs, rounded so that they read as measured; the meter values stay exact.
    juce::var rounded (double value)
    {
        return std::round (value * 10000.0) / 10000.0;
    }

    juce::var roundedOrNull (const std::optional<double>& value)
    {
        return value ? rounded (*value) : juce::var();
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> fields)
    {
        auto* result = new juce::DynamicObject();
        for (const auto& [name, value] : fields)
            result->setProperty (name, value);
        return juce::var (result);
    }

    juce::var array (const juce::StringArray& strings)
    {
        juce::Array<juce::var> values;
        for (const auto& text : strings)
            values.add (text);
        return values;
    }

    juce::var findingsJson (const std::vector<Finding>& findings)
    {
        juce::Array<juce::var> values;
        for (const auto& f : findings)
            values.add (object ({ { "id", f.id }, { "severity", nameOf (f.severity) }, { "evidence", f.evidence },
                                  { "fix", array (f.fix) }, { "preset", f.preset.isEmpty() ? juce::var() : juce::var (f.preset) } }));
        return values;
    }

    juce::var channelJson (const ChannelFigures& c)
    {
        return object ({ { "sample_peak_dbfs", rounded (c.samplePeakDb) }, { "true_peak_dbtp", rounded (c.truePeakDb) },
                         { "dc", c.dc }, { "dc_dbfs", rounded (c.dcDb) }, { "rms_dbfs", rounded (c.rmsDb) },
                         { "full_scale_samples", c.fullScaleSamples }, { "clipped_runs", c.clippedRuns }, { "overs", c.overs } });
    }

    juce::var stereoJson (const StereoFigures& s)
    {
        juce::Array<juce::var> meterPeaks { (double) s.meterPeakDb[0], (double) s.meterPeakDb[1] };
        return object ({ { "correlation", rounded (s.correlation) },
                         { "window_correlation_min", rounded (s.lowestWindowCorrelation) },
                         { "window_share_below_zero", rounded (s.shareBelowZero) },
                         { "balance_db", rounded (s.balanceDb) },
                         { "width_db", rounded (s.widthDb) },
                         { "bass_split_hz", Measurement::bassSplitHz },
                         { "bass_correlation", rounded (s.bassCorrelation) },
                         { "meter_correlation", (double) s.meterCorrelation },
                         { "meter_correlation_min", (double) s.meterLowestCorrelation },
                         { "meter_peak_db", meterPeaks } });
    }

    juce::var mendedJson (const FileCheck& check)
    {
        if (! check.mended)
            return {};
        const auto& m = *check.mended;
        return object ({ { "output", m.output.getFullPathName() }, { "settings", array (m.settings) },
                         { "error", m.failure ? juce::var (m.failure->message) : juce::var() },
                         { "findings", findingsJson (m.findings) } });
    }

    // Nine decimal places give the meter values back to the last bit of their single precision.
    juce::String oneLine (const juce::var& value)
    {
        return juce::JSON::toString (value, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::singleLine)
                                                                         .withMaxDecimalPlaces (9));
    }

    juce::String csvField (const juce::String& text)
    {
        return text.containsAnyOf (",\"\n") ? "\"" + text.replace ("\"", "\"\"") + "\"" : text;
    }

    juce::String csvNumber (const std::optional<double>& value)
    {
        return value ? juce::String (*value, 2) : juce::String();
    }
}

juce::String CheckReport::text (const FileCheck& check)
{
    if (check.failure)
        return {};

    const auto& m = check.measurement;
    juce::String result = check.file.getFileName() + ": " + juce::String (m.sampleRate, 0) + " Hz " + channelsText (m) + ", "
                          + juce::String (m.seconds(), 2) + " s; " + orDash (m.integratedLufs, 1, "LUFS") + ", range "
                          + orDash (m.loudnessRangeLu, 1, "LU") + ", true peak ";
    double truePeak = Measurement::floorDb;
    for (const auto& channel : m.channels)
        truePeak = std::max (truePeak, channel.truePeakDb);
    result << juce::String (truePeak, 1) << " dBTP";
    if (m.stereo)
        result << ", mono fold-down " << (m.monoFoldSilent() ? juce::String ("silent") : orDash (m.monoLossLu(), 1, "LU lost"));
    result << "\n";

    if (m.stereo)
    {
        const auto& s = *m.stereo;
        result << "  correlation " << signedNumber (s.correlation, 2) << " (400 ms: lowest " << signedNumber (s.lowestWindowCorrelation, 2)
               << ", below 0 " << juce::roundToInt (s.shareBelowZero * 100.0) << " %), below " << juce::String (Measurement::bassSplitHz, 0)
               << " Hz " << signedNumber (s.bassCorrelation, 2) << ", width " << juce::String (s.widthDb, 1) << " dB, balance "
               << signedNumber (s.balanceDb, 1) << " dB\n";
    }

    for (const auto& finding : check.findings)
        result << findingLine (finding);

    const auto fix = fixOf (check.findings);
    if (check.findings.empty())
        result << "  no findings\n";
    else if (check.findings.size() > 1 && fix.size() > 0)
        result << "  mend what can be mended: zunbel render " << check.file.getFileName().quoted() << " OUT " << settingsAsOptions (fix) << "\n";

    return result + mendedText (check);
}

juce::String CheckReport::json (const FileCheck& check)
{
    if (check.failure)
        return oneLine (object ({ { "file", check.file.getFullPathName() }, { "error", check.failure->message } }));

    const auto& m = check.measurement;
    juce::Array<juce::var> channels;
    for (const auto& channel : m.channels)
        channels.add (channelJson (channel));

    const auto result = object ({
        { "file", check.file.getFullPathName() },
        { "error", juce::var() },
        { "sample_rate", m.sampleRate },
        { "channels", m.fileChannels },
        { "frames", m.frames },
        { "seconds", rounded (m.seconds()) },
        { "integrated_lufs", roundedOrNull (m.integratedLufs) },
        { "loudness_range_lu", roundedOrNull (m.loudnessRangeLu) },
        { "mono_fold_lufs", roundedOrNull (m.monoFoldLufs) },
        { "mono_loss_lu", roundedOrNull (m.monoLossLu()) },
        { "mono_fold_silent", m.monoFoldSilent() },
        { "channel", channels },
        { "stereo", m.stereo ? stereoJson (*m.stereo) : juce::var() },
        { "leading_silence_s", rounded ((double) m.leadingSilentFrames / m.sampleRate) },
        { "trailing_silence_s", rounded ((double) m.trailingSilentFrames / m.sampleRate) },
        { "findings", findingsJson (check.findings) },
        { "fix", array (fixOf (check.findings)) },
        { "mended", mendedJson (check) },
    });
    return oneLine (result);
}

juce::String CheckReport::csvHeader()
{
    return "file,error,sample_rate,channels,seconds,integrated_lufs,loudness_range_lu,mono_loss_lu,"
           "true_peak_l_dbtp,true_peak_r_dbtp,dc_l_dbfs,dc_r_dbfs,rms_l_dbfs,rms_r_dbfs,"
           "correlation,window_correlation_min,window_share_below_zero,balance_db,width_db,bass_correlation,"
           "worst_severity,findings,fix";
}

juce::String CheckReport::csvRow (const FileCheck& check)
{
    juce::StringArray fields { csvField (check.file.getFullPathName()) };
    if (check.failure)
    {
        fields.add (csvField (check.failure->message));
        while (fields.size() < juce::StringArray::fromTokens (csvHeader(), ",", {}).size())
            fields.add ({});
        return fields.joinIntoString (",");
    }

    const auto& m = check.measurement;
    auto perChannel = [&] (auto figure)
    {
        for (size_t channel = 0; channel < 2; ++channel)
            fields.add (channel < m.channels.size() ? juce::String (figure (m.channels[channel]), 2) : juce::String());
    };
    auto stereo = [&] (auto figure) { fields.add (m.stereo ? juce::String (figure (*m.stereo), 3) : juce::String()); };

    fields.addArray ({ {}, juce::String (m.sampleRate, 0), juce::String (m.fileChannels), juce::String (m.seconds(), 3),
                       csvNumber (m.integratedLufs), csvNumber (m.loudnessRangeLu), csvNumber (m.monoLossLu()) });
    perChannel ([] (const ChannelFigures& c) { return c.truePeakDb; });
    perChannel ([] (const ChannelFigures& c) { return c.dcDb; });
    perChannel ([] (const ChannelFigures& c) { return c.rmsDb; });
    stereo ([] (const StereoFigures& s) { return s.correlation; });
    stereo ([] (const StereoFigures& s) { return s.lowestWindowCorrelation; });
    stereo ([] (const StereoFigures& s) { return s.shareBelowZero; });
    stereo ([] (const StereoFigures& s) { return s.balanceDb; });
    stereo ([] (const StereoFigures& s) { return s.widthDb; });
    stereo ([] (const StereoFigures& s) { return s.bassCorrelation; });

    fields.add (check.findings.empty() ? juce::String() : nameOf (check.findings.front().severity));
    fields.add (idsOf (check.findings).joinIntoString (";"));
    fields.add (csvField (fixOf (check.findings).joinIntoString (" ")));
    return fields.joinIntoString (",");
}
