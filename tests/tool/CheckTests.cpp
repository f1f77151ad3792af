// zunbel check's measurements and reports: loudness and true peak against the figures of the
// EBU's test signals; the plug-in's own meter values; figures that do not exist shown as such;
// the JSON and CSV that programs read; exit codes; what a damaged, cut-short, 64-bit, empty, mono
// or multichannel file gets; and the picture.

#include <gtest/gtest.h>

#include "CheckTestSupport.h"
#include "MixFixtures.h"

#include "TamskZunbelProcessor.h"

#include <cmath>

using namespace tool_testing;
using namespace check_testing;

namespace
{
    constexpr double rate = 48000.0;
    const int fileLength = (int) rate * 4;

    // Stereo noise whose channels share part of their signal: correlation about +0.67.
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

    juce::AudioBuffer<float> mix (unsigned seed)
    {
        return mix_fixtures::makeMix ((double) fileLength / rate, seed, {});
    }

    // A sine on every channel, amplitude in dBFS, from 'start' for 'length' samples.
    void addSine (juce::AudioBuffer<float>& audio, double hz, double dbfs, int start, int length, double phase = 0.0)
    {
        const auto amplitude = std::pow (10.0, dbfs / 20.0);
        for (int i = start; i < start + length; ++i)
            for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                audio.addSample (channel, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate + phase)));
    }

    double channelFigure (const juce::var& object, int channel, const char* name)
    {
        return (double) object["channel"][channel][name];
    }

    juce::StringArray namesOf (const juce::var& value)
    {
        juce::StringArray names;
        for (const auto& property : value.getDynamicObject()->getProperties())
            names.add (property.name.toString());
        return names;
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
// itself publishes for the same audio in blocks of the same size, to the last bit, keeping its
// own conventions where the check's figures have none: 1.0 without signal, peaks at -100 dB.
TEST (ToolCheck, MeterFiguresAreThePluginsOwn)
{
    TempFolder temp;
    auto turning = healthyStereo ((int) rate * 2, 3);
    for (int i = (int) rate; i < turning.getNumSamples(); ++i)
        turning.setSample (1, i, -0.8f * turning.getSample (1, i));   // a second half in opposite phase
    writeAudio (temp["turning.wav"], turning, rate);
    auto oneSided = healthyStereo ((int) rate, 4);
    oneSided.clear (1, 0, oneSided.getNumSamples());
    writeAudio (temp["one-sided.wav"], oneSided, rate);

    for (const auto& [name, audio] : { std::pair { "turning.wav", &turning }, { "one-sided.wav", &oneSided } })
        for (const int blockSize : { 300, 512 })
        {
            SCOPED_TRACE (juce::String (name) + ", blocks of " + juce::String (blockSize));
            TamskZunbelProcessor processor;
            processor.prepareToPlay (rate, blockSize);
            juce::MidiBuffer midi;
            float lowest = 1.0f, peaks[2] { -100.0f, -100.0f };
            auto copy = *audio;
            for (int start = 0; start < copy.getNumSamples(); start += blockSize)
            {
                juce::AudioBuffer<float> block (copy.getArrayOfWritePointers(), 2, start, std::min (blockSize, copy.getNumSamples() - start));
                processor.processBlock (block, midi);
                lowest = std::min (lowest, processor.correlation.load());
                peaks[0] = std::max (peaks[0], processor.peakLeftDb.load());
                peaks[1] = std::max (peaks[1], processor.peakRightDb.load());
            }

            const auto stereo = checkJson ({ temp[name].getFullPathName(), "--block", juce::String (blockSize), "--fail-on", "none" }, 0)
                                    .at (name)["stereo"];
            EXPECT_EQ ((float) (double) stereo["meter_correlation"], processor.correlation.load());
            EXPECT_EQ ((float) (double) stereo["meter_correlation_min"], lowest);
            EXPECT_EQ ((float) (double) stereo["meter_peak_db"][0], peaks[0]);
            EXPECT_EQ ((float) (double) stereo["meter_peak_db"][1], peaks[1]);
        }
}

// What has no value is shown as having none: "–" for people and null for programs, never a
// number that reads as measured; levels that exist share one floor, -120 dB.
TEST (ToolCheck, UndefinedFiguresAreDashesAndNullsAndLevelsShareOneFloor)
{
    TempFolder temp;
    auto silentRight = healthyStereo ((int) rate * 4);
    silentRight.clear (1, 0, silentRight.getNumSamples());
    writeAudio (temp["silent-right.wav"], silentRight, rate);
    writeAudio (temp["short.wav"], healthyStereo ((int) rate * 2), rate);
    writeAudio (temp["empty.wav"], juce::AudioBuffer<float> (2, 0), rate);
    auto faint = healthyStereo ((int) rate * 4);
    faint.applyGain (1, 0, faint.getNumSamples(), 1.0e-7f);   // the right channel far below -120 dBFS, not silent
    writeAudio (temp["faint-right.wav"], faint, rate);

    const auto checks = checkJson ({ temp.folder.getFullPathName(), "--fail-on", "none" }, 0);

    const auto& silent = checks.at ("silent-right.wav");
    for (const auto* figure : { "sample_peak_dbfs", "true_peak_dbtp", "dc_dbfs", "rms_dbfs" })
        EXPECT_TRUE (silent["channel"][1][figure].isVoid()) << figure;
    for (const auto* figure : { "correlation", "window_correlation_min", "window_share_below_zero", "balance_db", "bass_correlation" })
        EXPECT_TRUE (silent["stereo"][figure].isVoid()) << figure;
    EXPECT_EQ ((double) silent["stereo"]["meter_correlation"], 1.0);   // the meter's own convention
    EXPECT_EQ ((double) silent["stereo"]["meter_peak_db"][1], -100.0);

    EXPECT_TRUE (checks.at ("short.wav")["loudness_range_lu"].isVoid());
    EXPECT_FALSE (checks.at ("silent-right.wav")["loudness_range_lu"].isVoid());
    EXPECT_TRUE (checks.at ("empty.wav")["stereo"]["correlation"].isVoid());
    EXPECT_TRUE (checks.at ("empty.wav")["integrated_lufs"].isVoid());

    for (const auto* figure : { "sample_peak_dbfs", "rms_dbfs" })
        EXPECT_EQ (channelFigure (checks.at ("faint-right.wav"), 1, figure), -120.0) << figure;

    const auto text = runTool ({ "check", temp["silent-right.wav"].getFullPathName(), temp["short.wav"].getFullPathName(), "--fail-on", "none" });
    const auto dash = juce::String::fromUTF8 ("\xe2\x80\x93");
    EXPECT_TRUE (text.output.contains ("  correlation " + dash + " (400 ms: lowest " + dash + ", below 0 " + dash + "), below 120 Hz " + dash))
        << text.output;
    EXPECT_TRUE (text.output.contains ("short.wav: 48000 Hz stereo, 2.00 s; ") && text.output.contains (", range " + dash + " LU, "))
        << text.output;
}

TEST (ToolCheck, ExitStatusGatesOnTheWorstFindingAtOrAboveFailOn)
{
    TempFolder temp;
    auto tilted = mix (30);
    tilted.applyGain (0, 0, tilted.getNumSamples(), 0.5f);   // a warning
    writeAudio (temp["tilt.wav"], tilted, rate);
    auto inverted = mix (31);
    inverted.applyGain (1, 0, inverted.getNumSamples(), -1.0f);   // an error
    writeAudio (temp["inverted.wav"], inverted, rate);
    writeAudio (temp["clean.wav"], mix (32), rate);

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

// The summary people read: one line a finding, worst first, with the options that mend it, and
// after --fix what went and the proof.
TEST (ToolCheck, SummaryPutsTheWorstFindingFirstWithItsMendAndTheProof)
{
    TempFolder temp;
    auto audio = mix (33);
    const auto length = audio.getNumSamples();
    audio.applyGain (1, 0, length, -1.0f);
    for (int i = 0; i < length; ++i)
        audio.addSample (1, i, 0.02f);
    audio.clear (0, (int) rate);
    writeAudio (temp["a.wav"], audio, rate);

    const auto run = runTool ({ "check", temp["a.wav"].getFullPathName(), "--fix", temp["out"].getFullPathName() });
    EXPECT_EQ (run.exitCode, 5);
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    ASSERT_EQ (lines.size(), 8) << run.output;
    EXPECT_TRUE (lines[0].startsWith ("a.wav: 48000 Hz stereo, 4.00 s; ")) << lines[0];
    EXPECT_TRUE (lines[2].startsWith ("  error    polarity-inverted: ")) << lines[2];
    EXPECT_TRUE (lines[2].endsWith ("-> --set invertR=on (preset \"Polarity R\")")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("  warning  dc-offset: DC offset R +0.0150")) << lines[3];   // the first second is silent
    EXPECT_TRUE (lines[4].startsWith ("  info     silence-at-start: ")) << lines[4];
    EXPECT_EQ (lines[5], "  mend what can be mended: zunbel render \"a.wav\" OUT --set invertR=on --set dc=on");
    EXPECT_EQ (lines[6], "  mended into " + temp["out"].getChildFile ("a.wav").getFullPathName()
                             + " with --set invertR=on --set dc=on: gone polarity-inverted, dc-offset; not mended (no setting mends it) silence-at-start");
    EXPECT_EQ (lines[7], "    proven: every octave band and the loudness within 1 dB of the original");
}

// The fields programs read, by name: a change here breaks someone's pipeline.
TEST (ToolCheck, JsonAndCsvKeepTheirDocumentedFields)
{
    TempFolder temp;
    writeAudio (temp["a.wav"], mix (34), rate);
    auto tilted = mix (35);
    tilted.applyGain (0, 0, tilted.getNumSamples(), 0.5f);
    writeAudio (temp["b, tilted.wav"], tilted, rate);

    const auto object = checkJson ({ temp["b, tilted.wav"].getFullPathName(), "--fix", temp["out"].getFullPathName() }, 0).at ("b, tilted.wav");
    EXPECT_EQ (namesOf (object).joinIntoString (" "),
               "file error sample_rate channels frames declared_frames seconds integrated_lufs loudness_range_lu mono_fold_lufs "
               "mono_loss_lu mono_fold_silent inverted_fold_lufs channel stereo leading_silence_s trailing_silence_s findings fix mended");
    EXPECT_EQ (namesOf (object["channel"][0]).joinIntoString (" "),
               "sample_peak_dbfs true_peak_dbtp dc dc_dbfs rms_dbfs full_scale_samples clipped_runs flat_top_run overs");
    EXPECT_EQ (namesOf (object["stereo"]).joinIntoString (" "),
               "correlation window_correlation_min window_share_below_zero balance_db width_db bass_split_hz bass_correlation "
               "bass_window_share_below_zero treble_correlation meter_correlation meter_correlation_min meter_peak_db");
    EXPECT_EQ (namesOf (object["findings"][0]).joinIntoString (" "), "id severity evidence fix preset");
    EXPECT_EQ (namesOf (object["mended"]).joinIntoString (" "),
               "output settings error findings proven loudness_change_lu level_change_on_purpose problems written_as");

    const auto csv = runTool ({ "check", "--csv", temp["a.wav"].getFullPathName(), temp["b, tilted.wav"].getFullPathName() },
                              juce::ChildProcess::wantStdOut);
    EXPECT_EQ (csv.exitCode, 0) << csv.output;
    const auto rows = juce::StringArray::fromLines (csv.output.trim());
    ASSERT_EQ (rows.size(), 3) << csv.output;
    EXPECT_EQ (rows[0], "file,error,sample_rate,channels,seconds,integrated_lufs,loudness_range_lu,mono_loss_lu,"
                        "true_peak_l_dbtp,true_peak_r_dbtp,dc_l_dbfs,dc_r_dbfs,rms_l_dbfs,rms_r_dbfs,"
                        "correlation,window_correlation_min,window_share_below_zero,balance_db,width_db,bass_correlation,"
                        "worst_severity,findings,fix");
    EXPECT_TRUE (rows[2].startsWith ("\"" + temp["b, tilted.wav"].getFullPathName() + "\",,48000,2,4.000,")) << rows[2];
    EXPECT_TRUE (rows[2].contains (",warning,one-sided-balance,pan=-")) << rows[2];
    const auto columns = juce::StringArray::fromTokens (rows[0], ",", "").size();
    EXPECT_EQ (juce::StringArray::fromTokens (rows[1], ",", "").size(), columns) << rows[1];
    EXPECT_EQ (juce::StringArray::fromTokens (rows[2], ",", "\"").size(), columns) << rows[2];
}

// Files that are not plain stereo: each gets its own answer and the others go on.
TEST (ToolCheck, DamagedEmptyMonoAndMultichannelFiles)
{
    TempFolder temp;
    writeAudio (temp["a-good.wav"], mix (36), rate);
    temp["b-damaged.wav"].replaceWithText ("RIFF, but nothing a reader takes for audio");
    writeAudio (temp["c-empty.wav"], juce::AudioBuffer<float> (2, 0), rate);
    auto mono = mix (37);
    mono.setSize (1, mono.getNumSamples(), true);
    for (int i = 0; i < mono.getNumSamples(); ++i)
        mono.addSample (0, i, 0.02f);
    writeAudio (temp["d-mono.wav"], mono, rate);
    auto three = mix (38);
    three.setSize (3, three.getNumSamples(), true);
    three.clear (2, 0, three.getNumSamples());
    three.applyGain (1, 0, three.getNumSamples(), -1.0f);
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
    EXPECT_TRUE (text.output.contains ("d-mono.wav: 48000 Hz mono, 4.00 s")) << text.output;
    EXPECT_TRUE (text.output.contains ("e-three.wav: 48000 Hz 3 channels (the first two checked), 4.00 s")) << text.output;
    EXPECT_TRUE (text.output.contains ("  not mended: the plug-in renders stereo files only")) << text.output;
    EXPECT_FALSE (temp["out"].getChildFile ("d-mono.wav").exists());
}

// A file whose audio data stops before its header says is damaged, however the framework would
// read it (as silence); asked to, the check reads what is there and says it is cut short.
TEST (ToolCheck, FileCutShortIsDamagedUnlessAskedToReadWhatIsThere)
{
    TempFolder temp;
    const auto audio = mix (39);
    struct Case { const char* name; int bits; };
    const Case cases[] = { { "float.wav", 32 }, { "16-bit.wav", 16 }, { "24-bit.aiff", 24 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto whole = temp[juce::String ("whole-") + c.name], cut = temp[c.name];
        writeAudio (whole, audio, rate, c.bits);
        juce::MemoryBlock bytes;
        whole.loadFileAsData (bytes);
        ASSERT_TRUE (cut.replaceWithData (bytes.getData(), bytes.getSize() / 5));   // a fifth of it, its header unchanged

        const auto refused = runTool ({ "check", cut.getFullPathName() });
        EXPECT_EQ (refused.exitCode, 3);
        EXPECT_TRUE (refused.output.startsWith ("zunbel: " + juce::String (c.name) + ": damaged: its audio data stops after 0.")) << refused.output;
        EXPECT_EQ (juce::StringArray::fromLines (refused.output.trim()).size(), 1) << refused.output;
        EXPECT_TRUE (refused.output.contains (" of the 4.00 s its header announces (the file was cut short); --read-truncated checks what is there"))
            << refused.output;

        const auto object = checkJson ({ cut.getFullPathName(), "--read-truncated", "--fail-on", "none" }, 0).at (c.name);
        EXPECT_EQ (findingIds (object["findings"])[0], "truncated");
        EXPECT_LT ((double) object["seconds"], 0.81);
        EXPECT_EQ ((int) object["declared_frames"], audio.getNumSamples());
        EXPECT_FALSE (findingIds (object["findings"]).contains ("silence-at-end"));   // no made-up silence
    }
}

// WAV of 64-bit floating-point samples, which the framework does not read, is checked as any other.
TEST (ToolCheck, Float64WavIsRead)
{
    TempFolder temp;
    auto audio = mix (40);
    audio.applyGain (1, 0, audio.getNumSamples(), -1.0f);
    writeFloat64Wav (temp["double.wav"], audio, rate);
    writeAudio (temp["float.wav"], audio, rate);

    const auto checks = checkJson ({ temp["double.wav"].getFullPathName(), temp["float.wav"].getFullPathName(), "--fail-on", "none" }, 0);
    const auto& double64 = checks.at ("double.wav");
    const auto& float32 = checks.at ("float.wav");
    EXPECT_EQ (findingIds (double64["findings"]), juce::StringArray { "polarity-inverted" });
    for (const auto* figure : { "integrated_lufs", "frames", "mono_loss_lu" })
        EXPECT_EQ (double64[figure].toString(), float32[figure].toString()) << figure;
}

// The picture shows what the summary says, the way engineers read such pictures: a goniometer
// with mid upwards, left content leaning up and to the left and identical channels on the M line
// over its guide; the correlation below zero where a channel turns over; a time axis; and the
// stretches with flat tops marked on it.
TEST (ToolCheck, PictureDrawsTheGoniometerTheUsualWayWithScalesAndMarks)
{
    TempFolder temp;
    auto turning = healthyStereo (fileLength);
    turning.applyGain (1, fileLength / 2, fileLength / 2, -1.0f);   // the right channel turns over halfway
    writeAudio (temp["turning.wav"], turning, rate);
    auto identical = healthyStereo (fileLength);
    identical.copyFrom (1, 0, identical, 0, 0, fileLength);
    writeAudio (temp["identical.wav"], identical, rate);
    auto leftOnly = healthyStereo (fileLength);
    leftOnly.applyGain (1, 0, fileLength, 0.02f);   // nearly all on the left
    writeAudio (temp["left.wav"], leftOnly, rate);
    auto clipped = mix (41);
    clipped.applyGain (4.0f);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = fileLength / 2; i < fileLength; ++i)   // the second half clipped
            clipped.setSample (channel, i, juce::jlimit (-1.0f, 1.0f, clipped.getSample (channel, i)));
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < fileLength / 2; ++i)
            clipped.setSample (channel, i, clipped.getSample (channel, i) * 0.2f);
    writeAudio (temp["clipped.wav"], clipped, rate);

    const auto run = runTool ({ "check", temp.folder.getFullPathName(), "--plot", temp["plots"].getFullPathName(), "--fail-on", "none" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto picture = [&] (const char* name) { return juce::ImageFileFormat::loadFrom (temp["plots"].getChildFile (name)); };
    const auto turningPicture = picture ("turning.png"), identicalPicture = picture ("identical.png");
    const auto leftPicture = picture ("left.png"), clippedPicture = picture ("clipped.png");
    for (const auto* image : { &turningPicture, &identicalPicture, &leftPicture, &clippedPicture })
        ASSERT_EQ (image->getBounds(), juce::Rectangle<int> (1200, 600));

    const auto panel = juce::Colour (0xff0d0f18), warning = juce::Colour (0xffff5a36);

    // The correlation panel (800 columns from x 60, zero at y 350): above zero in the first half,
    // below it in the warning colour in the second.
    EXPECT_NE (turningPicture.getPixelAt (260, 345), panel);
    EXPECT_EQ (turningPicture.getPixelAt (260, 356), panel);
    EXPECT_EQ (turningPicture.getPixelAt (660, 356), warning);
    EXPECT_EQ (turningPicture.getPixelAt (660, 345), panel);

    // The goniometer (270 pixels square from 905, 60; silence at its centre, 1040, 195): left
    // content on the diagonal up and to the left of the centre, where the identical channels'
    // picture shows the L guide alone, and not on the R diagonal; identical channels on the
    // vertical line, lit where the guide alone is dim.
    EXPECT_NE (leftPicture.getPixelAt (1040 - 10, 195 - 10), identicalPicture.getPixelAt (1040 - 10, 195 - 10));
    EXPECT_EQ (leftPicture.getPixelAt (1040 + 10, 195 - 10), identicalPicture.getPixelAt (1040 + 10, 195 - 10));
    EXPECT_NE (identicalPicture.getPixelAt (1040, 195 - 30), turningPicture.getPixelAt (1040, 60 + 5));
    EXPECT_EQ (identicalPicture.getPixelAt (1040 + 15, 195 - 30), panel);

    // The marks under the time axis (rows of 14 pixels from y 475, flat tops first): the
    // clipped half marked, the clean half not; no marks for the clean files.
    EXPECT_EQ (clippedPicture.getPixelAt (660, 482), warning);
    EXPECT_EQ (clippedPicture.getPixelAt (260, 482), panel);
    EXPECT_EQ (identicalPicture.getPixelAt (660, 482), panel);

    // The time axis: a tick under the correlation panel at 0 s and at the end (4 s).
    EXPECT_NE (turningPicture.getPixelAt (60, 433), turningPicture.getPixelAt (61, 433));
    EXPECT_NE (turningPicture.getPixelAt (860, 433), turningPicture.getPixelAt (861, 433));
}
