// zunbel check on mixes of our own making, each with its faults put in: the findings each must
// give and no other (clean mixes, a swap, wide reverb, a square-wave synth and a quiet 16-bit file
// none), and every fix proved on its result: the mended file checked clean, no octave band or
// loudness moved by more than 1 dB beyond what the fix changes on purpose, anti-phase bass never
// "mended" with bass mono, and a fix that would change what it was not for reported as failed.

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "MixFixtures.h"

#include <cmath>

using namespace tool_testing;
using namespace check_testing;
using namespace mix_fixtures;

namespace
{
    constexpr double seconds = 6.0;

    void invertRight (juce::AudioBuffer<float>& audio)
    {
        audio.applyGain (1, 0, audio.getNumSamples(), -1.0f);
    }

    Balance wideBalance()
    {
        Balance balance;
        balance.guitarSpread = 1.0f;
        balance.reverb = 0.7f;
        balance.vocal = 0.25f;
        return balance;
    }

    Balance bassHeavy()
    {
        Balance balance;
        balance.kick = 0.9f;
        balance.bass = 0.9f;
        return balance;
    }

    Balance kickHeavy()
    {
        Balance balance;
        balance.kick = 1.0f;
        balance.bass = 0.25f;
        return balance;
    }

    struct Fixture
    {
        const char* name;   // its extension and 'bits' give the format
        std::function<juce::AudioBuffer<float>()> make;
        juce::StringArray found;      // exactly these, worst first
        juce::StringArray afterFix;   // what a check of the mended file finds, when there is one
        int bits = 0;                 // 0: the tests' usual 32-bit float WAV
    };

    std::vector<Fixture> fixtures()
    {
        return {
            // Must give nothing.
            { "clean.wav", [] { return makeMix (seconds, 1, {}); }, {}, {} },
            { "wide-reverb.wav", [] { return makeMix (seconds, 2, wideBalance()); }, {}, {} },
            { "swapped.wav", []
              {
                  auto mix = makeMix (seconds, 3, {});
                  juce::AudioBuffer<float> swapped (2, mix.getNumSamples());
                  swapped.copyFrom (0, 0, mix, 1, 0, mix.getNumSamples());
                  swapped.copyFrom (1, 0, mix, 0, 0, mix.getNumSamples());
                  return swapped;
              }, {}, {} },
            { "square-synth.wav", [] { return squareSynth (seconds, -6.0, false); }, {}, {} },
            { "square-synth-smoothed.wav", [] { return squareSynth (seconds, -6.0, true); }, {}, {} },
            { "quiet-16-bit.wav", [] { return makeMix (seconds, 4, {}, {}, -40.0); }, {}, {}, 16 },
            // A quiet 16-bit drone: every crest of its steady 41 Hz tone lands on the same step for
            // some twenty samples, no longer than a crest that low and coarse stays on one step.
            { "quiet-16-bit-drone.wav", []
              {
                  juce::AudioBuffer<float> drone (2, (int) (seconds * rate));
                  const auto amplitude = std::pow (10.0, -40.0 / 20.0);
                  for (int i = 0; i < drone.getNumSamples(); ++i)
                      for (int channel = 0; channel < 2; ++channel)
                          drone.setSample (channel, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * 41.2 * i / rate + 0.2 * channel)));
                  return drone;
              }, {}, {}, 16 },

            // A whole channel inverted, in a narrow and a wide mix, and at 16 bits.
            { "inverted.wav", [] { auto m = makeMix (seconds, 5, {}); invertRight (m); return m; }, { "polarity-inverted" }, {} },
            { "inverted-wide.wav", [] { auto m = makeMix (seconds, 6, wideBalance()); invertRight (m); return m; }, { "polarity-inverted" }, {} },
            { "inverted-16-bit.wav", [] { auto m = makeMix (seconds, 7, {}); invertRight (m); return m; }, { "polarity-inverted" }, {}, 16 },

            // Bass out of phase in one channel alone: reported, and no setting offered.
            { "kick-inverted.wav", [] { return makeMix (seconds, 8, kickHeavy(), [] (Stems& s) { invertRight (s.kick); }); },
              { "bass-out-of-phase" }, {} },
            { "kick-and-bass-inverted.wav", [] { return makeMix (seconds, 9, {}, [] (Stems& s) { invertRight (s.kick); invertRight (s.bass); }); },
              { "bass-out-of-phase" }, {} },
            { "bass-heavy-inverted.wav", [] { return makeMix (seconds, 10, bassHeavy(), [] (Stems& s) { invertRight (s.kick); invertRight (s.bass); }); },
              { "bass-out-of-phase" }, {} },
            // ... even where the bass carries most of the loudness, so that turning the channel
            // over would fold louder as a whole: the rest of the mix, in phase, tells it apart.
            { "bass-led-inverted.wav", []
              {
                  Balance b;
                  b.kick = 1.0f; b.bass = 1.2f; b.vocal = 0.08f; b.guitars = 0.05f; b.hats = 0.03f; b.reverb = 0.04f;
                  return makeMix (seconds, 22, b, [] (Stems& s) { invertRight (s.kick); invertRight (s.bass); });
              }, { "bass-out-of-phase" }, {} },
            { "below-120-inverted.wav", []
              {
                  auto mix = makeMix (seconds, 11, {});
                  mix.addFrom (1, 0, lowPart (mix, 1, 120.0), 0, 0, mix.getNumSamples(), -2.0f);
                  return mix;
              }, { "bass-out-of-phase" }, {} },

            // Guitars and hats in opposite phase over in-phase bass: lost in mono, no setting mends it.
            { "phase-wide.wav", []
              {
                  Balance b;
                  b.guitars = 4.0f; b.kick = 0.3f; b.bass = 0.2f; b.hats = 0.5f; b.guitarSpread = 0.0f; b.vocal = 0.1f; b.reverb = 0.1f;
                  return makeMix (seconds, 12, b, [] (Stems& s) { invertRight (s.guitars); invertRight (s.hats); });
              }, { "mono-fold-loss" }, {} },

            // Level faults with fixes.
            { "offset.wav", []
              {
                  auto mix = makeMix (seconds, 13, {});
                  for (int i = 0; i < mix.getNumSamples(); ++i)
                      mix.addSample (0, i, 0.02f);
                  return mix;
              }, { "dc-offset" }, {} },
            { "one-sided.wav", [] { auto m = makeMix (seconds, 14, {}); m.applyGain (0, 0, m.getNumSamples(), 0.5f); return m; },
              { "one-sided-balance" }, {} },
            { "dead-right.wav", []   // nothing on the right but the hiss of its input, at -100 dBFS
              {
                  auto mix = makeMix (seconds, 15, {});
                  juce::Random hiss (15);
                  for (int i = 0; i < mix.getNumSamples(); ++i)
                      mix.setSample (1, i, (hiss.nextFloat() - 0.5f) * 3.5e-5f);
                  return mix;
              },
              { "one-channel-silent" }, { "identical-channels" } },   // both channels then carry the left: mono, as it is

            // Clipped and turned down: flat tops at -1 dBFS, and the offset asymmetric clipping leaves.
            { "clipped-turned-down.wav", []
              {
                  auto mix = makeMix (seconds, 16, {});
                  mix.applyGain (4.0f);
                  for (int channel = 0; channel < 2; ++channel)
                      for (int i = 0; i < mix.getNumSamples(); ++i)
                          mix.setSample (channel, i, juce::jlimit (-1.0f, 1.0f, mix.getSample (channel, i)));
                  mix.applyGain (0.891f);
                  return mix;
              }, { "clipping", "true-peak", "dc-offset" }, {} },

            // Samples at -2 dBFS with peaks between them above 0 dBTP: a bright stab whose samples
            // fall 45 degrees either side of its crests.
            { "intersample-peaks.wav", []
              {
                  auto mix = makeMix (seconds, 17, {}, {}, -8.0);
                  for (int i = 0; i < mix.getNumSamples(); ++i)
                      if (const auto t = std::fmod (i / rate, 2.0); t > 1.0 && t < 1.05)
                          for (int channel = 0; channel < 2; ++channel)
                              mix.addSample (channel, i, (float) (1.07 * std::sin (juce::MathConstants<double>::halfPi * i
                                                                                     + juce::MathConstants<double>::pi / 4.0)));
                  mix.applyGain ((float) (std::pow (10.0, -2.0 / 20.0) / mix.getMagnitude (0, mix.getNumSamples())));
                  return mix;
              }, { "true-peak" }, {} },
        };
    }

    // The fix the finding offers: what must be suggested for it.
    juce::String fixPattern (const juce::String& id)
    {
        static const std::map<juce::String, juce::String> patterns {
            { "polarity-inverted", "invertR=on" }, { "dc-offset", "dc=on" }, { "one-sided-balance", "pan=" },
            { "one-channel-silent", "mono=on gain=6.02" }, { "true-peak", "gain=-" },
        };
        const auto found = patterns.find (id);
        return found == patterns.end() ? juce::String() : found->second;
    }

    juce::String fixOf (const juce::var& finding)
    {
        juce::StringArray settings;
        if (auto* list = finding["fix"].getArray())
            for (const auto& setting : *list)
                settings.add (setting.toString());
        return settings.joinIntoString (" ");
    }
}

TEST (ToolCheckFindings, EachFixtureGivesItsFindingsAndNoOtherAndEveryFixProvesOut)
{
    TempFolder temp;
    const auto in = temp["in"], out = temp["out"];
    in.createDirectory();
    std::map<juce::String, juce::AudioBuffer<float>> written;
    for (const auto& fixture : fixtures())
    {
        writeAudio (in.getChildFile (fixture.name), fixture.make(), rate, fixture.bits);
        written[fixture.name] = readAudio (in.getChildFile (fixture.name));
    }

    juce::String output;
    const auto checks = checkJson ({ in.getFullPathName(), "--fix", out.getFullPathName(), "-j", "2", "--fail-on", "none" }, 0, &output);
    ASSERT_EQ (checks.size(), fixtures().size()) << output;

    for (const auto& fixture : fixtures())
    {
        SCOPED_TRACE (fixture.name);
        const auto& object = checks.at (fixture.name);
        EXPECT_EQ (findingIds (object["findings"]).joinIntoString (" "), fixture.found.joinIntoString (" ")) << juce::JSON::toString (object["stereo"], true);

        for (const auto& id : fixture.found)
        {
            const auto fix = fixOf (findingNamed (object, id));
            EXPECT_TRUE (fixPattern (id).isEmpty() ? fix.isEmpty() : fix.startsWith (fixPattern (id))) << id << ": " << fix;
            EXPECT_FALSE (fix.contains ("bassMono")) << id;
        }

        const auto mendedFile = out.getChildFile (fixture.name);
        const auto& mended = object["mended"];
        const bool mendable = object["fix"].getArray()->size() > 0;
        EXPECT_EQ (mendedFile.existsAsFile(), mendable);
        if (! mendable)
            continue;

        ASSERT_TRUE (mended.isObject());
        EXPECT_TRUE ((bool) mended["proven"]) << mended["problems"].toString() << " " << mended["error"].toString();
        EXPECT_EQ (findingIds (mended["findings"]), fixture.afterFix);

        // The bands the mix carries (within 40 dB of its loudest), measured here: each where it
        // was, or where the fix's level change on purpose takes all of them.
        const auto before = octaveBands (written.at (fixture.name), rate), after = octaveBands (readAudio (mendedFile), rate);
        const bool levelOnPurpose = mended["level_change_on_purpose"].getArray()->size() > 0;
        const auto reference = levelOnPurpose ? (double) mended["loudness_change_lu"] : 0.0;
        if (! levelOnPurpose)
            EXPECT_LE (std::abs ((double) mended["loudness_change_lu"]), 1.0);
        const auto loudest = *std::max_element (before.begin(), before.end());
        for (size_t band = 0; band < before.size(); ++band)
            if (before[band] > loudest * 1e-4)
                EXPECT_NEAR (10.0 * std::log10 (after[band] / before[band]), reference, 1.0) << bandNames[band];
    }
}

// Whether a true peak is a finding follows the limit: a warning above it, an error above 0 dBTP;
// the gain it offers brings the peak under, which a mended file shows.
TEST (ToolCheckFindings, TruePeakLimitSetsTheFindingItsSeverityAndItsGain)
{
    TempFolder temp;
    writeAudio (temp["hot.wav"], makeMix (seconds, 20, {}, {}, -0.3), rate, 24);   // true peak just under 0 dBTP
    writeAudio (temp["over.wav"], makeMix (seconds, 20, {}, {}, 1.0), rate);       // float samples above full scale

    struct Case { const char* file; const char* limit; const char* severity; };
    const Case cases[] = {
        { "hot.wav", nullptr, "warning" }, { "hot.wav", "-6", "warning" }, { "hot.wav", "0", nullptr },
        { "over.wav", nullptr, "error" }, { "over.wav", "-12", "error" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " " + (c.limit != nullptr ? c.limit : "default"));
        auto arguments = juce::StringArray { temp[c.file].getFullPathName(), "--fail-on", "none" };
        if (c.limit != nullptr)
            arguments.addArray ({ "--true-peak-limit", c.limit });
        const auto object = checkJson (arguments, 0).at (c.file);
        const auto& finding = findingNamed (object, "true-peak");
        if (c.severity == nullptr)
        {
            EXPECT_TRUE (finding.isVoid());
            continue;
        }
        EXPECT_EQ (finding["severity"].toString(), c.severity);
        EXPECT_FALSE (findingIds (object["findings"]).contains ("clipping"));   // nothing flat, only loud
        const auto gain = fixOf (finding).fromFirstOccurrenceOf ("gain=", false, false).getDoubleValue();
        const auto limit = c.limit != nullptr ? juce::String (c.limit).getDoubleValue() : -1.0;
        const auto truePeak = std::max ((double) object["channel"][0]["true_peak_dbtp"], (double) object["channel"][1]["true_peak_dbtp"]);
        EXPECT_LE (truePeak + gain, limit - 0.05);
        EXPECT_GE (truePeak + gain, limit - 0.2);
    }

    const auto wrong = runTool ({ "check", temp["hot.wav"].getFullPathName(), "--true-peak-limit", "loud" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.contains ("--true-peak-limit takes a level in dBTP from -30 to 0, not 'loud'")) << wrong.output;
}

// A fix that proves out badly is not passed off as a mend: the guitars alone make the right side
// louder, and evening the sides out would take them down against the rest of the mix.
TEST (ToolCheckFindings, AFixThatChangesWhatItWasNotForIsReportedAsFailedAndNotKept)
{
    TempFolder temp;
    Balance guitarsRight;
    guitarsRight.guitars = 8.0f;
    guitarsRight.kick = guitarsRight.bass = 0.02f;
    guitarsRight.guitarSpread = 1.0f;
    writeAudio (temp["arranged.wav"], makeMix (seconds, 21, guitarsRight, [] (Stems& s) { s.guitars.clear (0, 0, s.guitars.getNumSamples()); }),
                rate);

    const auto object = checkJson ({ temp["arranged.wav"].getFullPathName(), "--fix", temp["out"].getFullPathName() }, 6).at ("arranged.wav");
    EXPECT_EQ (findingIds (object["findings"]), juce::StringArray { "one-sided-balance" });
    const auto& mended = object["mended"];
    EXPECT_FALSE ((bool) mended["proven"]);
    ASSERT_GT (mended["problems"].size(), 0);
    EXPECT_TRUE (mended["problems"][0].toString().contains (" octave moved -")) << juce::JSON::toString (mended["problems"]);
    EXPECT_FALSE (temp["out"].getChildFile ("arranged.wav").exists());

    const auto text = runTool ({ "check", temp["arranged.wav"].getFullPathName(), "--fix", temp["again"].getFullPathName() });
    EXPECT_EQ (text.exitCode, 6);
    EXPECT_TRUE (text.output.contains ("  fix failed, nothing kept: --set pan=-")) << text.output;
    EXPECT_TRUE (text.output.contains (" LU overall")) << text.output;
}
