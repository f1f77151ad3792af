// The proof a fix must pass, on measurements made up for each case: what counts as a problem
// (a band or the loudness moved beyond 1 dB, a band emptied, the finding still there, a warning
// come) and what does not (a level change the fix makes on purpose, when every band moves with
// the loudness; a band with next to nothing in it; a note come).

#include <gtest/gtest.h>

#include "check/FixProof.h"

#include <cmath>

namespace
{
    // A measurement with every octave band at 'bandsDb' (dB of mean square, both channels) and a
    // loudness; a band given in 'changes' moved by so many dB.
    Measurement measured (double lufs, std::map<int, double> changes = {}, double bandsDb = -30.0)
    {
        Measurement m;
        m.integratedLufs = lufs;
        OctaveBands::Result bands;
        for (int band = 0; band < OctaveBands::numBands; ++band)
        {
            const auto db = bandsDb + (changes.count (band) > 0 ? changes[band] : 0.0);
            bands.channel[0][(size_t) band] = bands.channel[1][(size_t) band] = std::isinf (db) ? 0.0 : std::pow (10.0, db / 10.0) / 2.0;
        }
        m.bands = bands;
        return m;
    }

    Finding finding (const char* id, Severity severity, juce::StringArray fix = {}, const char* levelChange = "")
    {
        return { id, severity, "", fix, "", levelChange };
    }

    const auto inverted = finding ("polarity-inverted", Severity::error, { "invertR=on" });
    const auto tilted = finding ("one-sided-balance", Severity::warning, { "pan=-50" }, "the balance fix lowers the louder channel");
}

TEST (CheckFixProof, JudgesEveryBandTheLoudnessAndTheFindingsAgainstWhatTheFixIsFor)
{
    struct Case
    {
        const char* name;
        Measurement after;
        std::vector<Finding> before, findingsAfter;
        juce::StringArray problems;   // each named by a piece of its text
    };
    const std::vector<Case> cases {
        { "the same", measured (-14.0, { { 3, 0.9 } }), { inverted }, {}, {} },
        { "a band lost", measured (-14.3, { { 1, -13.0 } }), { inverted }, {}, { "the 63 Hz octave moved -13.0 dB" } },
        { "a band gained", measured (-14.0, { { 8, 1.2 } }), { inverted }, {}, { "the 8 kHz octave moved +1.2 dB" } },
        { "a band emptied", measured (-14.0, { { 0, -INFINITY } }), { inverted }, {}, { "the 31.5 Hz octave was emptied" } },
        { "louder", measured (-12.5), { inverted }, {}, { "the loudness moved +1.5 LU" } },
        { "a level change on purpose", measured (-18.0, {}, -34.0), { tilted }, {}, {} },
        { "a band away from it", measured (-18.0, { { 5, -2.0 } }, -34.0), { tilted }, {}, { "the 1 kHz octave moved -6.0 dB against -4.0 LU overall" } },
        { "still found", measured (-14.0), { inverted }, { inverted }, { "polarity-inverted is still found" } },
        { "a warning come", measured (-14.0), { inverted }, { finding ("dc-offset", Severity::warning) }, { "it brought dc-offset" } },
        { "a note come", measured (-14.0), { inverted }, { finding ("silence-at-end", Severity::info) }, {} },
        { "a finding without fix stays", measured (-14.0), { inverted, finding ("clipping", Severity::error) }, { finding ("clipping", Severity::error) }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto proof = proveFix (measured (-14.0), c.before, c.after, c.findingsAfter);
        EXPECT_EQ (proof.problems.size(), c.problems.size()) << proof.problems.joinIntoString ("; ");
        for (const auto& problem : c.problems)
            EXPECT_TRUE (proof.problems.joinIntoString ("; ").contains (problem)) << proof.problems.joinIntoString ("; ");
        EXPECT_EQ (proof.proven(), c.problems.isEmpty());
    }

    // A band with next to nothing in it (60 dB under the loudest) is not judged.
    auto quietBand = measured (-14.0);
    quietBand.bands->channel[0][9] = quietBand.bands->channel[1][9] = 1.0e-12;
    auto gone = quietBand;
    gone.bands->channel[0][9] = gone.bands->channel[1][9] = 0.0;
    EXPECT_TRUE (proveFix (quietBand, { inverted }, gone, {}).proven());

    const auto onPurpose = proveFix (measured (-14.0), { tilted }, measured (-18.0, {}, -34.0), {});
    EXPECT_EQ (onPurpose.onPurpose, juce::StringArray { "the balance fix lowers the louder channel" });
    EXPECT_NEAR (*onPurpose.loudnessChangeLu, -4.0, 1e-9);
}
