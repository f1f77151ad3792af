/*
 * Turns the outcome of checking one file into text for people, a JSON line or a CSV row, without
 * changing it. Each of the three looks at the failure first and reads the measurement only when
 * there is none. A figure that could not be measured travels as an empty optional and ends as the
 * dash in text, null in JSON and an empty field in CSV. The fix is told from the same findings in
 * all three, while the outcome of mending goes into the text and the JSON only.
 */
#include "check/CheckReport.h"

namespace
{
    juce::String fixed (double value, int decimals)
    {
        return figureText (value, decimals);
    }

    juce::String signedNumber (double value, int decimals)
    {
        return figureText (value, decimals, true);
    }

    // Set when the program's static objects are initialised, so nothing that uses it may run from
    // another file's static initialiser.
    const juce::String dash = undefinedFigure();

    // The unit stays behind the dash as well, so a line keeps its shape whether or not the figure
    // exists.
    juce::String orDash (const std::optional<double>& value, int decimals, const juce::String& unit)
    {
        return value ? fixed (*value, decimals) + " " + unit : dash + " " + unit;
    }

    juce::String signedOrDash (const std::optional<double>& value, int decimals)
    {
        return value ? signedNumber (*value, decimals) : dash;
    }

    // Each setting gets an option of its own: two settings x and y become "--set x --set y", and
    // an empty list becomes an empty string.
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
        // Severity names shorter than eight characters are padded to eight, so that the ids of
        // findings under each other start in the same column.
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

    // The order of the tests matters: a reason for skipping comes first, then no attempt at all
    // (nothing to tell), then an attempt that failed, then one that was not proven. Only what
    // passes all four is told as mended.
    juce::String mendedText (const FileCheck& check)
    {
        if (check.fixSkipped.isNotEmpty())
            return "  not mended: " + check.fixSkipped + "\n";
        if (! check.mended)
            return {};

        const auto& mended = *check.mended;
        const auto options = settingsAsOptions (mended.settings);
        // Has to come before the proof is looked at: a proof that was never filled in has no
        // problems, and proven() would call it good.
        if (mended.failure)
            return "  not mended: " + mended.failure->message + "\n";

        const auto& proof = mended.proof;
        if (! proof.proven())
            return "  fix failed, nothing kept: " + options + " " + proof.problems.joinIntoString ("; ") + "\n";

        // What went: the findings that had a fix; those without one are not mended, whether or
        // not the mended file still shows them (a DC filter can tilt a flat top out of sight).
        const auto after = idsOf (mended.findings);
        juce::StringArray gone, left, unmendable, appeared;
        // A finding without a fix is unmendable whatever the second check says. One with a fix is
        // left if its id turns up again, and gone if it does not.
        for (const auto& finding : check.findings)
            (finding.fix.isEmpty() ? unmendable : after.contains (finding.id) ? left : gone).add (finding.id);
        // Compared by id alone, so a finding that came back with different evidence counts as
        // left, not as new.
        for (const auto& id : after)
            if (! idsOf (check.findings).contains (id))
                appeared.add (id);

        juce::String line = "  mended into " + mended.output.getFullPathName() + " with " + options + ": ";
        juce::StringArray parts;
        if (! gone.isEmpty())       parts.add ("gone " + gone.joinIntoString (", "));
        if (! left.isEmpty())       parts.add ("still " + left.joinIntoString (", "));
        if (! unmendable.isEmpty()) parts.add ("not mended (no setting mends it) " + unmendable.joinIntoString (", "));
        if (! appeared.isEmpty())   parts.add ("new " + appeared.joinIntoString (", "));
        // An empty second check is not enough: a finding that no setting mends may have dropped
        // out of sight, and then the line must not claim that nothing is left.
        if (after.isEmpty() && unmendable.isEmpty()) parts.add ("no findings left");
        line << parts.joinIntoString ("; ") << "\n    proven: every octave band and the loudness within "
             << juce::String (FixProof::toleranceDb, 0) << " dB of the original";
        // With a level change on purpose the tolerance holds around that change, so the change is
        // named beside it. It shows as a dash when neither file had a loudness to compare.
        if (! proof.onPurpose.isEmpty())
            line << " but for the level change made on purpose, " << signedOrDash (proof.loudnessChangeLu, 1) << " LU ("
                 << proof.onPurpose.joinIntoString ("; ") << ")";
        if (mended.kindChange.isNotEmpty())
            line << "; written as " << mended.kindChange;
        return line + "\n";
    }

    // Figures for programs, rounded so that they read as measured; the meter values stay exact.
    juce::var rounded (double value)
    {
        // Four decimal places: -14.23456 becomes -142345.6, is rounded to -142346 and comes out as
        // -14.2346.
        return std::round (value * 10000.0) / 10000.0;
    }

    juce::var roundedOrNull (const std::optional<double>& value)
    {
        // A var without a value is written as null, which keeps the key in the object for readers
        // that expect it.
        return value ? rounded (*value) : juce::var();
    }

    juce::var object (std::initializer_list<std::pair<const char*, juce::var>> fields)
    {
        // The object is reference counted and the var returned below takes it over, so it needs no
        // delete. The properties are written in the order they were given.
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
        // A missing preset becomes null, but a missing fix becomes an empty array, so a reader can
        // loop over the fix without testing it first.
        for (const auto& f : findings)
            values.add (object ({ { "id", f.id }, { "severity", nameOf (f.severity) }, { "evidence", f.evidence },
                                  { "fix", array (f.fix) }, { "preset", f.preset.isEmpty() ? juce::var() : juce::var (f.preset) } }));
        return values;
    }

    juce::var channelJson (const ChannelFigures& c)
    {
        // The plain offset is left unrounded, since a small one would vanish: 0.00003 rounded to
        // four places is 0. Only the optional levels go through rounding.
        return object ({ { "sample_peak_dbfs", roundedOrNull (c.samplePeakDb) }, { "true_peak_dbtp", roundedOrNull (c.truePeakDb) },
                         { "dc", c.dc }, { "dc_dbfs", roundedOrNull (c.dcDb) }, { "rms_dbfs", roundedOrNull (c.rmsDb) },
                         { "full_scale_samples", c.fullScaleSamples }, { "clipped_runs", c.clippedRuns },
                         { "flat_top_run", c.flatTopRun }, { "overs", c.overs } });
    }

    juce::var stereoJson (const StereoFigures& s)
    {
        juce::Array<juce::var> meterPeaks { (double) s.meterPeakDb[0], (double) s.meterPeakDb[1] };
        return object ({ { "correlation", roundedOrNull (s.correlation) },
                         { "window_correlation_min", roundedOrNull (s.lowestWindowCorrelation) },
                         { "window_share_below_zero", roundedOrNull (s.shareBelowZero) },
                         { "balance_db", roundedOrNull (s.balanceDb) },
                         { "width_db", roundedOrNull (s.widthDb) },
                         { "bass_split_hz", Measurement::bassSplitHz },
                         { "bass_correlation", roundedOrNull (s.bassCorrelation) },
                         { "bass_window_share_below_zero", roundedOrNull (s.bassShareBelowZero) },
                         { "treble_correlation", roundedOrNull (s.trebleCorrelation) },
                         { "meter_correlation", (double) s.meterCorrelation },
                         { "meter_correlation_min", (double) s.meterLowestCorrelation },
                         { "meter_peak_db", meterPeaks } });
    }

    juce::var mendedJson (const FileCheck& check)
    {
        // An empty var, so the key "mended" reads null when no mending was tried.
        if (! check.mended)
            return {};
        const auto& m = *check.mended;
        // "proven" asks failed() and not the proof alone, because after a failure the proof may be
        // unfilled and would then count as proven. The findings, problems and settings are arrays
        // even when they are empty.
        return object ({ { "output", m.output.getFullPathName() }, { "settings", array (m.settings) },
                         { "error", m.failure ? juce::var (m.failure->message) : juce::var() },
                         { "findings", findingsJson (m.findings) },
                         { "proven", ! m.failed() },
                         { "loudness_change_lu", roundedOrNull (m.proof.loudnessChangeLu) },
                         { "level_change_on_purpose", array (m.proof.onPurpose) },
                         { "problems", array (m.proof.problems) },
                         { "written_as", m.kindChange.isEmpty() ? juce::var() : juce::var (m.kindChange) } });
    }

    // Nine decimal places give the meter values back to the last bit of their single precision.
    juce::String oneLine (const juce::var& value)
    {
        return juce::JSON::toString (value, juce::JSON::FormatOptions {}.withSpacing (juce::JSON::Spacing::singleLine)
                                                                         .withMaxDecimalPlaces (9));
    }

    juce::String csvField (const juce::String& text)
    {
        // Quotes are added only where a comma, a quote or a line break would upset the row, and
        // quotes inside are doubled: say "hi" becomes "say ""hi""".
        return text.containsAnyOf (",\"\n") ? "\"" + text.replace ("\"", "\"\"") + "\"" : text;
    }

    juce::String csvNumber (const std::optional<double>& value)
    {
        // Left empty where there is no figure, not filled with the dash, so that the column holds
        // nothing but numbers.
        return value ? juce::String (*value, 2) : juce::String();
    }
}

juce::String CheckReport::text (const FileCheck& check)
{
    // Gives nothing at all for a file that could not be checked, so the caller has to tell the
    // failure's message itself.
    if (check.failure)
        return {};

    const auto& m = check.measurement;
    juce::String result = check.file.getFileName() + ": " + juce::String (m.sampleRate, 0) + " Hz " + channelsText (m) + ", "
                          + juce::String (m.seconds(), 2) + " s; " + orDash (m.integratedLufs, 1, "LUFS") + ", range "
                          + orDash (m.loudnessRangeLu, 1, "LU") + ", true peak " + orDash (m.truePeakDb(), 1, "dBTP");
    // Folding down to mono means something only for a stereo file. A silent fold is told in a word
    // in place of a loss figure.
    if (m.stereo)
        result << ", mono fold-down " << (m.monoFoldSilent() ? juce::String ("silent") : orDash (m.monoLossLu(), 1, "LU lost"));
    result << "\n";

    if (m.stereo)
    {
        const auto& s = *m.stereo;
        // The share is kept as a fraction and shown in whole percent: 0.034 becomes 3 %.
        result << "  correlation " << signedOrDash (s.correlation, 2) << " (400 ms: lowest " << signedOrDash (s.lowestWindowCorrelation, 2)
               << ", below 0 " << (s.shareBelowZero ? juce::String (juce::roundToInt (*s.shareBelowZero * 100.0)) + " %" : dash)
               << "), below " << juce::String (Measurement::bassSplitHz, 0) << " Hz " << signedOrDash (s.bassCorrelation, 2)
               << ", width " << orDash (s.widthDb, 1, "dB") << ", balance " << (s.balanceDb ? signedNumber (*s.balanceDb, 1) : dash) << " dB\n";
    }

    for (const auto& finding : check.findings)
        result << findingLine (finding);

    // The joint command appears only from two findings on, because a single finding's own line
    // already shows the same kind of options. It is also left out when none of the findings has a
    // fix.
    const auto fix = fixOf (check.findings);
    if (check.findings.empty())
        result << "  no findings\n";
    else if (check.findings.size() > 1 && fix.size() > 0)
        result << "  mend what can be mended: zunbel render " << check.file.getFileName().quoted() << " OUT " << settingsAsOptions (fix) << "\n";

    return result + mendedText (check);
}

juce::String CheckReport::json (const FileCheck& check)
{
    // The failed file gets just these two keys. A checked file has them too, with "error" as null,
    // so a reader can test that one key before looking for figures.
    if (check.failure)
        return oneLine (object ({ { "file", check.file.getFullPathName() }, { "error", check.failure->message } }));

    const auto& m = check.measurement;
    juce::Array<juce::var> channels;
    for (const auto& channel : m.channels)
        channels.add (channelJson (channel));

    // Silence is counted in frames and given in seconds: 24000 frames at 48000 Hz are 0.5. The
    // division is done in double so that the fraction is kept.
    const auto result = object ({
        { "file", check.file.getFullPathName() },
        { "error", juce::var() },
        { "sample_rate", m.sampleRate },
        { "channels", m.fileChannels },
        { "frames", m.frames },
        { "declared_frames", m.declaredFrames },
        { "seconds", rounded (m.seconds()) },
        { "integrated_lufs", roundedOrNull (m.integratedLufs) },
        { "loudness_range_lu", roundedOrNull (m.loudnessRangeLu) },
        { "mono_fold_lufs", roundedOrNull (m.monoFoldLufs) },
        { "mono_loss_lu", roundedOrNull (m.monoLossLu()) },
        { "mono_fold_silent", m.monoFoldSilent() },
        { "inverted_fold_lufs", roundedOrNull (m.invertedFoldLufs) },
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

// The names and their order must match what csvRow adds, 23 fields in all, and nothing but that
// agreement ties them together. A name must not contain a comma, as csvRow counts the columns by
// splitting at commas.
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
        // Fills the row up to the header's width, so a failed file has its path, its error and 21
        // empty fields, and the table stays rectangular.
        while (fields.size() < juce::StringArray::fromTokens (csvHeader(), ",", {}).size())
            fields.add ({});
        return fields.joinIntoString (",");
    }

    const auto& m = check.measurement;
    // Adds two fields whatever the file has: a mono file leaves the second one empty, and the
    // columns after it stay in place.
    auto perChannel = [&] (auto figure)
    {
        for (size_t channel = 0; channel < 2; ++channel)
            fields.add (channel < m.channels.size() ? csvNumber (figure (m.channels[channel])) : juce::String());
    };
    // A file without stereo figures and a stereo figure without a value both give an empty field,
    // again to hold the columns in place.
    auto stereo = [&] (auto figure)
    {
        const auto value = m.stereo ? figure (*m.stereo) : std::optional<double>();
        fields.add (value ? juce::String (*value, 3) : juce::String());
    };

    // The empty first entry is the error column, which a checked file leaves blank.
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

    // Takes the first finding for the worst, so the findings have to come with the gravest in
    // front.
    fields.add (check.findings.empty() ? juce::String() : nameOf (check.findings.front().severity));
    // Joined with semicolons to stay within one field. The ids are not quoted, so they must be
    // free of commas and quotes.
    fields.add (idsOf (check.findings).joinIntoString (";"));
    fields.add (csvField (fixOf (check.findings).joinIntoString (" ")));
    return fields.joinIntoString (",");
}
