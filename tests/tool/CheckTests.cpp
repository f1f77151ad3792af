// zunbel check: each stereo fault found with its evidence and nothing else, mended by --fix;
// loudness and true peak against the figures of the EBU's test signals; the plug-in's own meter
// values; the JSON and CSV that programs read; what a damaged, empty, mono or multichannel file gets.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include "TamskZunbelProcessor.h"

#include <cmath>
#include <functional>

using namespace tool_testing;

namespace
{
    constexpr double rate = 48000.0;

    // Stereo noise whose channels share part of their signal: correlation about +0.67, as a
    // healthy mix might be.
    juce::AudioBuffer<float> healthyStereo (int numSamples, unsigned seed = 7)
    {
        juce::Random random ((juce::int64) seed);
        juce::AudioBuffer<float> audio (2, numSamples);
        for (int i = 0; i < numSamples; ++i)
        {
            const auto common = (random.nextFloat() - 0.5f) * 0.35f;
            audio.setSample (0, i, common + (random.nextFloat() - 0.5f) * 0.25f);
            audio.setSample (1, i, common + (random.nextFloat() - 0.5f) * 0.25f);
        }
        return audio;
    }

    // A sine on every channel, amplitude in dBFS, from 'start' for 'length' samples.
    void addSine (juce::AudioBuffer<float>& audio, double hz, double dbfs, int start, int length, double phase = 0.0)
    {
        const auto amplitude = std::pow (10.0, dbfs / 20.0);
        for (int i = start; i < start + length; ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                audio.addSample (channel, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + phase)));
    }

    juce::var parse (const juce::String& line)
    {
        const auto value = juce::JSON::parse (line);
        EXPECT_TRUE (value.isObject()) << line;
        return value;
    }

    // The tool's JSON lines, by file name.
    std::map<juce::String, juce::var> checkJson (const juce::StringArray& arguments, int expectedExit, juce::String* output = nullptr)
    {
        auto words = juce::StringArray { "check", "--json" };
        words.addArray (arguments);
        const auto run = runTool (words, juce::ChildProcess::wantStdOut);
        EXPECT_EQ (run.exitCode, expectedExit) << run.output;
        if (output != nullptr)
            *output = run.output;

        std::map<juce::String, juce::var> byName;
        for (const auto& line : juce::StringArray::fromLines (run.output.trim()))
        {
            const auto object = parse (line);
            byName[juce::File (object["file"].toString()).getFileName()] = object;
        }
        return byName;
    }

    juce::StringArray findingIds (const juce::var& findings)
    {
        juce::StringArray ids;
        if (auto* list = findings.getArray())
            for (const auto& finding : *list)
                ids.add (finding["id"].toString());
        return ids;
    }

    const juce::var& findingNamed (const juce::var& object, const juce::String& id)
    {
        static const juce::var none;
        for (const auto& finding : *object["findings"].getArray())
            if (finding["id"] == id)
                return finding;
        return none;
    }

    double stereoFigure (const juce::var& object, const char* name)
    {
        return (double) object["stereo"][name];
    }

    double channelFigure (const juce::var& object, int channel, const char* name)
    {
        return (double) object["channel"][channel][name];
    }

    struct Fault
    {
        const char* name;
        std::function<void (juce::AudioBuffer<float>&)> make;   // from healthy stereo
        juce::StringArray found;                                 // exactly these
        std::function<void (const juce::var&)> evidence;
        juce::StringArray afterFix;                              // what a check of --fix's output finds
    };

    const int faultLength = (int) rate * 3;

    std::vector<Fault> faults()
    {
        return {
            { "clean.wav", [] (auto&) {}, {}, [] (const juce::var& o)
              {
                  EXPECT_NEAR (stereoFigure (o, "correlation"), 0.66, 0.05);
                  EXPECT_TRUE (o["mended"].isVoid());
              }, {} },
            { "inverted.wav", [] (auto& a) { a.applyGain (1, 0, a.getNumSamples(), -1.0f); }, { "polarity-inverted" },
              [] (const juce::var& o)
              {
                  EXPECT_NEAR (stereoFigure (o, "correlation"), -0.66, 0.05);
                  EXPECT_EQ (stereoFigure (o, "window_share_below_zero"), 1.0);
                  EXPECT_EQ (findingNamed (o, "polarity-inverted")["preset"].toString(), "Polarity R");
              }, {} },
            { "identical.wav", [] (auto& a) { a.copyFrom (1, 0, a, 0, 0, a.getNumSamples()); }, { "identical-channels" },
              [] (const juce::var& o) { EXPECT_LE (stereoFigure (o, "width_db"), -90.0); }, {} },
            { "one-silent.wav", [] (auto& a) { a.clear (1, 0, a.getNumSamples()); }, { "one-channel-silent" },
              [] (const juce::var& o) { EXPECT_LE (channelFigure (o, 1, "rms_dbfs"), -100.0); },
              { "identical-channels" } },   // both channels then carry the left one: mono, as it is
            { "dc.wav", [] (auto& a) { for (int i = 0; i < a.getNumSamples(); ++i) a.addSample (0, i, 0.02f); }, { "dc-offset" },
              [] (const juce::var& o) { EXPECT_NEAR (channelFigure (o, 0, "dc"), 0.02, 0.002); }, {} },
            { "tilt.wav", [] (auto& a) { a.applyGain (0, 0, a.getNumSamples(), 0.5f); }, { "one-sided-balance" },
              [] (const juce::var& o)
              {
                  EXPECT_NEAR (stereoFigure (o, "balance_db"), -6.02, 0.1);
                  EXPECT_TRUE (o["fix"][0].toString().startsWith ("pan=-")) << o["fix"][0].toString();
                  EXPECT_NEAR (o["fix"][0].toString().fromFirstOccurrenceOf ("=", false, false).getDoubleValue(), -50.0, 0.5);
              }, {} },
            { "bass-anti-phase.wav", [] (auto& a)
              {
                  a.applyGain (0.45f);   // in-phase highs and lows, under a 60 Hz tone in opposite phase
                  for (int i = 0; i < a.getNumSamples(); ++i)
                  {
                      const auto bass = 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / rate);
                      a.addSample (0, i, bass);
                      a.addSample (1, i, -bass);
                  }
              }, { "mono-fold-loss" },
              [] (const juce::var& o)
              {
                  EXPECT_LT (stereoFigure (o, "bass_correlation"), -0.9);
                  EXPECT_GE ((double) o["mono_loss_lu"], 4.0);
                  EXPECT_EQ (findingNamed (o, "mono-fold-loss")["preset"].toString(), "Bass mono 120 Hz");
              }, {} },
            { "clipped.wav", [] (auto& a)
              {
                  a.applyGain (4.0f);
                  for (int channel = 0; channel < 2; ++channel)
                      for (int i = 0; i < a.getNumSamples(); ++i)
                          a.setSample (channel, i, juce::jlimit (-1.0f, 1.0f, a.getSample (channel, i)));
              }, { "clipping" },
              [] (const juce::var& o)
              {
                  EXPECT_GT ((int) o["channel"][0]["full_scale_samples"], 100);
                  EXPECT_GT ((int) o["channel"][1]["clipped_runs"], 0);
                  EXPECT_TRUE (findingNamed (o, "clipping")["fix"].getArray()->isEmpty());
              }, {} },
            { "lead-in.wav", [] (auto& a) { a.clear (0, (int) rate); }, { "silence-at-start" },
              [] (const juce::var& o) { EXPECT_NEAR ((double) o["leading_silence_s"], 1.0, 0.001); }, {} },
            { "tail.wav", [] (auto& a) { a.clear (a.getNumSamples() - (int) rate, (int) rate); }, { "silence-at-end" },
              [] (const juce::var& o) { EXPECT_NEAR ((double) o["trailing_silence_s"], 1.0, 0.001); }, {} },
        };
    }

    void writeFaults (const juce::File& folder)
    {
        for (const auto& fault : faults())
        {
            auto audio = healthyStereo (faultLength);
            fault.make (audio);
            writeAudio (folder.getChildFile (fault.name), audio, rate);
        }
    }
}

TEST (ToolCheck, EachFaultIsFoundWithItsEvidenceAndNothingElseAndTheFixMendsIt)
{
    TempFolder temp;
    const auto in = temp["in"], out = temp["out"];
    in.createDirectory();
    writeFaults (in);

    const auto checks = checkJson ({ in.getFullPathName(), "--fix", out.getFullPathName(), "-j", "2", "--fail-on", "none" }, 0);
    ASSERT_EQ (checks.size(), faults().size());

    for (const auto& fault : faults())
    {
        SCOPED_TRACE (fault.name);
        const auto& object = checks.at (fault.name);
        EXPECT_EQ (findingIds (object["findings"]), fault.found);
        fault.evidence (object);

        const auto& mended = object["mended"];
        const bool mendable = object["fix"].getArray()->size() > 0;
        EXPECT_EQ (out.getChildFile (fault.name).existsAsFile(), mendable);
        if (mendable)
        {
            EXPECT_TRUE (mended["error"].isVoid()) << mended["error"].toString();
            EXPECT_EQ (findingIds (mended["findings"]), fault.afterFix);
        }
    }
}

// EBU Tech 3341 (loudness, true peak) and Tech 3342 (loudness range) define these signals by
// their levels and lengths, and the figures a meter must show for them.
TEST (ToolCheck, LoudnessAndTruePeakReadTheFiguresTheEbuTestSignalsDefine)
{
    struct Segment { double dbfs; double seconds; };
    struct Signal
    {
        const char* name;
        std::vector<Segment> segments;   // 1 kHz stereo sine, one level after another
        const char* figure;
        double expected, tolerance;
    };
    const Signal signals[] = {
        { "3341-1", { { -23.0, 20.0 } }, "integrated_lufs", -23.0, 0.1 },
        { "3341-2", { { -33.0, 20.0 } }, "integrated_lufs", -33.0, 0.1 },
        { "3341-3", { { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 } }, "integrated_lufs", -23.0, 0.1 },
        { "3341-4", { { -72.0, 10.0 }, { -36.0, 10.0 }, { -23.0, 60.0 }, { -36.0, 10.0 }, { -72.0, 10.0 } }, "integrated_lufs", -23.0, 0.1 },
        { "3341-5", { { -26.0, 20.0 }, { -20.0, 20.1 }, { -26.0, 20.0 } }, "integrated_lufs", -23.0, 0.1 },
        { "3342-1", { { -20.0, 20.0 }, { -30.0, 20.0 } }, "loudness_range_lu", 10.0, 1.0 },
        { "3342-2", { { -20.0, 20.0 }, { -15.0, 20.0 } }, "loudness_range_lu", 5.0, 1.0 },
        // Both channels at -20 dBFS: each carries a mean square of 0.005 (-23.01 dB); two channels
        // add 3.01 dB; the K filter's gain at 1 kHz (+0.69 dB) and the formula's -0.691 cancel.
        // (The loudness is read from a histogram of 0.1 LU bins, which keeps memory flat.)
        { "sine-20", { { -20.0, 10.0 } }, "integrated_lufs", -20.0, 0.1 },
    };

    TempFolder temp;
    for (const auto& signal : signals)
    {
        SCOPED_TRACE (signal.name);
        double total = 0.0;
        for (const auto& segment : signal.segments)
            total += segment.seconds;
        juce::AudioBuffer<float> audio (2, (int) std::lround (total * rate));
        audio.clear();
        int start = 0;
        for (const auto& segment : signal.segments)
        {
            const auto length = (int) std::lround (segment.seconds * rate);
            addSine (audio, 1000.0, segment.dbfs, start, length);
            start += length;
        }
        const auto file = temp[juce::String (signal.name) + ".flac"];
        writeAudio (file, audio, rate);
        const auto checks = checkJson ({ file.getFullPathName(), "--fail-on", "none" }, 0);
        EXPECT_NEAR ((double) checks.at (file.getFileName())[signal.figure], signal.expected, signal.tolerance);
    }

    // Tech 3341's true-peak case: a sine at a quarter of the sample rate whose samples miss its
    // crests by 45 degrees, so they read 3 dB below the -6 dBFS true peak (allowed: +0.2 / -0.4).
    juce::AudioBuffer<float> quarter (2, (int) rate * 2);
    quarter.clear();
    addSine (quarter, rate / 4.0, -6.0, 0, quarter.getNumSamples(), juce::MathConstants<double>::pi / 4.0);
    writeAudio (temp["tp.wav"], quarter, rate);
    const auto tp = checkJson ({ temp["tp.wav"].getFullPathName(), "--fail-on", "none" }, 0).at ("tp.wav");
    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_NEAR (channelFigure (tp, channel, "sample_peak_dbfs"), -6.0 - 3.01, 0.01);
        EXPECT_NEAR (channelFigure (tp, channel, "true_peak_dbtp"), -6.1, 0.3);
    }
}

// The correlation and peaks the check reports as the plug-in's meters are the values the plug-in
// itself publishes for the same audio in blocks of the same size, to the last bit.
TEST (ToolCheck, MeterFiguresAreThePluginsOwn)
{
    TempFolder temp;
    auto audio = healthyStereo ((int) rate * 2, 3);
    for (int i = (int) rate; i < audio.getNumSamples(); ++i)
        audio.setSample (1, i, -0.8f * audio.getSample (1, i));   // a second half in opposite phase
    writeAudio (temp["a.wav"], audio, rate);

    for (const int blockSize : { 300, 512 })
    {
        SCOPED_TRACE (blockSize);
        TamskZunbelProcessor processor;
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        float lowest = 1.0f, peaks[2] { -100.0f, -100.0f };
        auto copy = audio;
        for (int start = 0; start < copy.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (copy.getArrayOfWritePointers(), 2, start, std::min (blockSize, copy.getNumSamples() - start));
            processor.processBlock (block, midi);
            lowest = std::min (lowest, processor.correlation.load());
            peaks[0] = std::max (peaks[0], processor.peakLeftDb.load());
            peaks[1] = std::max (peaks[1], processor.peakRightDb.load());
        }

        const auto stereo = checkJson ({ temp["a.wav"].getFullPathName(), "--block", juce::String (blockSize) }, 0).at ("a.wav")["stereo"];
        EXPECT_EQ ((float) (double) stereo["meter_correlation"], processor.correlation.load());
        EXPECT_EQ ((float) (double) stereo["meter_correlation_min"], lowest);
        EXPECT_EQ ((float) (double) stereo["meter_peak_db"][0], peaks[0]);
        EXPECT_EQ ((float) (double) stereo["meter_peak_db"][1], peaks[1]);
    }
}

TEST (ToolCheck, ExitStatusGatesOnTheWorstFindingAtOrAboveFailOn)
{
    TempFolder temp;
    auto tilted = healthyStereo (faultLength);
    tilted.applyGain (0, 0, faultLength, 0.5f);   // a warning
    writeAudio (temp["tilt.wav"], tilted, rate);
    auto inverted = healthyStereo (faultLength);
    inverted.applyGain (1, 0, faultLength, -1.0f);   // an error
    writeAudio (temp["inverted.wav"], inverted, rate);
    writeAudio (temp["clean.wav"], healthyStereo (faultLength), rate);

    struct Case { const char* file; const char* failOn; int exit; };
    const Case cases[] = {
        { "clean.wav", "info", 0 },
        { "tilt.wav", nullptr, 0 },          // the default gate is error
        { "tilt.wav", "warning", 5 },
        { "tilt.wav", "error", 0 },
        { "inverted.wav", nullptr, 5 },
        { "inverted.wav", "none", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.file) + " --fail-on " + (c.failOn != nullptr ? c.failOn : "(default)"));
        auto words = juce::StringArray { "check", temp[c.file].getFullPathName() };
        if (c.failOn != nullptr)
            words.addArray ({ "--fail-on", c.failOn });
        EXPECT_EQ (runTool (words).exitCode, c.exit);
    }

    const auto wrong = runTool ({ "check", temp["clean.wav"].getFullPathName(), "--fail-on", "fatal" });
    EXPECT_EQ (wrong.exitCode, 2);
    EXPECT_TRUE (wrong.output.contains ("--fail-on takes info, warning, error or none")) << wrong.output;
}

// The summary people read: one line a finding, worst first, with the options that mend it.
TEST (ToolCheck, SummaryPutsTheWorstFindingFirstWithItsMend)
{
    TempFolder temp;
    auto audio = healthyStereo (faultLength);
    audio.applyGain (1, 0, faultLength, -1.0f);
    for (int i = 0; i < faultLength; ++i)
        audio.addSample (1, i, 0.02f);
    audio.clear (0, (int) rate);
    writeAudio (temp["a.wav"], audio, rate);

    const auto run = runTool ({ "check", temp["a.wav"].getFullPathName() });
    EXPECT_EQ (run.exitCode, 5);
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    ASSERT_EQ (lines.size(), 6) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("a.wav: 48000 Hz stereo, 3.00 s; ")) << lines[0];
    EXPECT_TRUE (lines[2].startsWith ("  error    polarity-inverted: ")) << lines[2];
    EXPECT_TRUE (lines[2].endsWith ("-> --set invertR=on (preset \"Polarity R\")")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("  warning  dc-offset: DC offset R +0.013")) << lines[3];
    EXPECT_TRUE (lines[4].startsWith ("  info     silence-at-start: ")) << lines[4];
    EXPECT_EQ (lines[5], "  mend what can be mended: zunbel render \"a.wav\" OUT --set invertR=on --set dc=on");
}

// The fields programs read, by name: a change here breaks someone's pipeline.
TEST (ToolCheck, JsonAndCsvKeepTheirDocumentedFields)
{
    TempFolder temp;
    writeAudio (temp["a.wav"], healthyStereo (faultLength), rate);
    auto tilted = healthyStereo (faultLength);
    tilted.applyGain (0, 0, faultLength, 0.5f);
    writeAudio (temp["b, tilted.wav"], tilted, rate);

    const auto object = checkJson ({ temp["a.wav"].getFullPathName() }, 0).at ("a.wav");
    auto namesOf = [] (const juce::var& value)
    {
        juce::StringArray names;
        for (const auto& property : value.getDynamicObject()->getProperties())
            names.add (property.name.toString());
        return names.joinIntoString (" ");
    };
    EXPECT_EQ (namesOf (object), "file error sample_rate channels frames seconds integrated_lufs loudness_range_lu mono_fold_lufs "
                                 "mono_loss_lu mono_fold_silent channel stereo leading_silence_s trailing_silence_s findings fix mended");
    EXPECT_EQ (namesOf (object["channel"][0]), "sample_peak_dbfs true_peak_dbtp dc dc_dbfs rms_dbfs full_scale_samples clipped_runs overs");
    EXPECT_EQ (namesOf (object["stereo"]), "correlation window_correlation_min window_share_below_zero balance_db width_db bass_split_hz "
                                           "bass_correlation meter_correlation meter_correlation_min meter_peak_db");

    const auto csv = runTool ({ "check", "--csv", temp.folder.getFullPathName() }, juce::ChildProcess::wantStdOut);
    EXPECT_EQ (csv.exitCode, 0) << csv.output;
    const auto rows = juce::StringArray::fromLines (csv.output.trim());
    ASSERT_EQ (rows.size(), 3) << csv.output;
    EXPECT_EQ (rows[0], "file,error,sample_rate,channels,seconds,integrated_lufs,loudness_range_lu,mono_loss_lu,"
                        "true_peak_l_dbtp,true_peak_r_dbtp,dc_l_dbfs,dc_r_dbfs,rms_l_dbfs,rms_r_dbfs,"
                        "correlation,window_correlation_min,window_share_below_zero,balance_db,width_db,bass_correlation,"
                        "worst_severity,findings,fix");
    EXPECT_TRUE (rows[2].startsWith ("\"" + temp["b, tilted.wav"].getFullPathName() + "\",,48000,2,3.000,")) << rows[2];
    EXPECT_TRUE (rows[2].contains (",warning,one-sided-balance,pan=-")) << rows[2];
    const auto columns = juce::StringArray::fromTokens (rows[0], ",", "").size();
    EXPECT_EQ (juce::StringArray::fromTokens (rows[1], ",", "").size(), columns) << rows[1];
    EXPECT_EQ (juce::StringArray::fromTokens (rows[2], ",", "\"").size(), columns) << rows[2];
}

// Files that are not plain stereo: each gets its own answer and the others go on.
TEST (ToolCheck, DamagedEmptyMonoAndMultichannelFiles)
{
    TempFolder temp;
    writeAudio (temp["a-good.wav"], healthyStereo (faultLength), rate);
    temp["b-damaged.wav"].replaceWithText ("RIFF, but nothing a reader takes for audio");
    writeAudio (temp["c-empty.wav"], juce::AudioBuffer<float> (2, 0), rate);
    auto mono = healthyStereo (faultLength);
    mono.setSize (1, faultLength, true);
    for (int i = 0; i < faultLength; ++i)
        mono.addSample (0, i, 0.02f);
    writeAudio (temp["d-mono.wav"], mono, rate);
    auto three = healthyStereo (faultLength);
    three.setSize (3, faultLength, true);
    three.clear (2, 0, faultLength);
    three.applyGain (1, 0, faultLength, -1.0f);
    writeAudio (temp["e-three.wav"], three, rate);

    juce::String output;
    const auto checks = checkJson ({ temp.folder.getFullPathName(), "--fail-on", "none" }, 3, &output);
    ASSERT_EQ (checks.size(), 5u) << output;
    EXPECT_TRUE (findingIds (checks.at ("a-good.wav")["findings"]).isEmpty());
    EXPECT_TRUE (checks.at ("b-damaged.wav")["error"].toString().startsWith ("cannot read ")) << output;
    EXPECT_EQ (findingIds (checks.at ("c-empty.wav")["findings"]), juce::StringArray { "silent" });

    const auto& monoCheck = checks.at ("d-mono.wav");
    EXPECT_EQ ((int) monoCheck["channels"], 1);
    EXPECT_TRUE (monoCheck["stereo"].isVoid());
    EXPECT_EQ (findingIds (monoCheck["findings"]), juce::StringArray { "dc-offset" });

    const auto& threeCheck = checks.at ("e-three.wav");
    EXPECT_EQ ((int) threeCheck["channels"], 3);
    EXPECT_EQ (threeCheck["channel"].getArray()->size(), 2);
    EXPECT_EQ (findingIds (threeCheck["findings"]), juce::StringArray { "polarity-inverted" });

    const auto text = runTool ({ "check", temp.folder.getFullPathName(), "--fix", temp["out"].getFullPathName() });
    EXPECT_EQ (text.exitCode, 3);
    EXPECT_TRUE (text.output.contains ("zunbel: b-damaged.wav: cannot read ")) << text.output;
    EXPECT_TRUE (text.output.contains ("d-mono.wav: 48000 Hz mono, 3.00 s")) << text.output;
    EXPECT_TRUE (text.output.contains ("e-three.wav: 48000 Hz 3 channels (the first two checked), 3.00 s")) << text.output;
    EXPECT_TRUE (text.output.contains ("  not mended: the plug-in renders stereo files only")) << text.output;
    EXPECT_FALSE (temp["out"].getChildFile ("d-mono.wav").exists());
}

// The picture shows what the summary says: the correlation below zero where a channel turns
// over, and a goniometer whose density lies on the mid axis for identical channels, off it for
// real stereo.
TEST (ToolCheck, PictureShowsTheInvertedStretchAndTheStereoSpread)
{
    TempFolder temp;
    auto turning = healthyStereo (faultLength);
    turning.applyGain (1, faultLength / 2, faultLength / 2, -1.0f);   // the right channel turns over halfway
    writeAudio (temp["turning.wav"], turning, rate);
    auto identical = healthyStereo (faultLength);
    identical.copyFrom (1, 0, identical, 0, 0, faultLength);
    writeAudio (temp["identical.wav"], identical, rate);

    const auto run = runTool ({ "check", temp["turning.wav"].getFullPathName(), temp["identical.wav"].getFullPathName(),
                                "--plot", temp["plots"].getFullPathName(), "--fail-on", "none" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto turningPicture = juce::ImageFileFormat::loadFrom (temp["plots"].getChildFile ("turning.png"));
    const auto identicalPicture = juce::ImageFileFormat::loadFrom (temp["plots"].getChildFile ("identical.png"));
    ASSERT_TRUE (turningPicture.isValid() && identicalPicture.isValid());
    EXPECT_EQ (turningPicture.getBounds(), juce::Rectangle<int> (1200, 600));

    // The correlation panel (800 columns from x 40, zero at y 445): positive in the first half,
    // marked in the warning colour below zero in the second.
    const auto warning = juce::Colour (0xffff5a36);
    const auto panel = juce::Colour (0xff0d0f18);
    EXPECT_NE (turningPicture.getPixelAt (240, 440), panel);
    EXPECT_EQ (turningPicture.getPixelAt (240, 455), panel);
    EXPECT_EQ (turningPicture.getPixelAt (640, 455), warning);
    EXPECT_EQ (turningPicture.getPixelAt (640, 440), panel);

    // The goniometer (300 pixels square from 880, 70; the mid axis at x 1030, silence at y 220):
    // identical channels light the mid axis near silence, where the axis alone is drawn elsewhere.
    EXPECT_NE (identicalPicture.getPixelAt (1030, 215), identicalPicture.getPixelAt (1030, 100));
    EXPECT_EQ (identicalPicture.getPixelAt (1045, 215), panel);
    EXPECT_NE (turningPicture.getPixelAt (1045, 215), panel);
}
