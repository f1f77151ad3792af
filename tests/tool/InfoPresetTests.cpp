// zunbel info, preset and demo, against the built module.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include "ParamIDs.h"

using namespace tool_testing;

namespace
{
    // Cuts one block out of a report: everything after the heading's line up to the first blank
    // line. The heading has to end its line, since the search includes the newline. When it is
    // missing the result is an empty array, so callers check the size or read empty strings.
    juce::StringArray sectionLines (const juce::String& output, const juce::String& heading)
    {
        auto lines = juce::StringArray::fromLines (output.fromFirstOccurrenceOf (heading + "\n", false, false));
        juce::StringArray section;
        for (const auto& line : lines)
        {
            if (line.isEmpty())
                break;
            section.add (line);
        }
        return section;
    }

    // Splits a table row into columns whatever its padding, since runs of spaces leave empty
    // tokens that are dropped. A value containing spaces takes several places: "Bass Mono" is two
    // words. A blank line gives an empty array, whose element 0 reads as an empty string.
    juce::StringArray words (const juce::String& line)
    {
        auto tokens = juce::StringArray::fromTokens (line, " ", "");
        tokens.removeEmptyStrings();
        return tokens;
    }
}

// The expected texts are spelled out here, so a change to a parameter's name, order or range, or
// to a class id, has to be made in this test too.
TEST (ToolInfo, ShowsWhatAHostScanSees)
{
    const auto run = runTool ({ "info" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    EXPECT_TRUE (run.output.startsWith ("Kestrune Zunbel 0.1.0 by Kestrune\n")) << run.output;
    EXPECT_TRUE (run.output.contains ("inputs       Input (Stereo)")) << run.output;
    EXPECT_TRUE (run.output.contains ("outputs      Output (Stereo)")) << run.output;
    EXPECT_TRUE (run.output.contains ("MIDI         in no, out no")) << run.output;

    const auto parameters = sectionLines (run.output, "Parameters");
    // In the order the module reports its parameters: a pair's position here is also the index
    // expected in the row's first column. Bypass is expected with "-" in place of an id.
    const std::pair<juce::String, juce::String> expected[] = {
        { ParamIDs::gain, "Gain" }, { ParamIDs::pan, "Pan" }, { ParamIDs::width, "Width" },
        { ParamIDs::invertL, "Invert L" }, { ParamIDs::invertR, "Invert R" }, { ParamIDs::swap, "Swap L/R" },
        { ParamIDs::mono, "Mono" }, { ParamIDs::bassMono, "Bass Mono" }, { ParamIDs::bassHz, "Bass Mono Freq" },
        { ParamIDs::dc, "DC Filter" }, { "-", "Bypass" },
    };
    // Stops the test on a wrong count, because the rows below are picked by fixed position.
    ASSERT_EQ (parameters.size(), 1 + (int) std::size (expected)) << run.output;   // a heading line, then one per parameter

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        // Row 0 is the heading line, so parameter i stands in row i + 1.
        const auto line = parameters[i + 1];
        EXPECT_EQ (words (line)[0], juce::String (i)) << line;
        EXPECT_EQ (words (line)[1], expected[i].first) << line;
        // Two spaces before the name keep "Mono" from matching inside "Bass Mono", where only one
        // space comes before it.
        EXPECT_TRUE (line.contains ("  " + expected[i].second + " ")) << line;
    }

    // Ranges, defaults, units and value texts, as the parameters' own text conversion gives them.
    EXPECT_EQ (words (parameters[1]).joinIntoString (" "), "0 gain Gain -24.0 .. 24.0 0.0 dB 0.0 " + juce::String (juce::VST3ClientExtensions::convertJuceParameterId ("gain")));
    // Row 9 is parameter 8, the bass frequency: range 40 to 400, default 120, unit Hz, then the
    // value text.
    EXPECT_TRUE (words (parameters[9]).joinIntoString (" ").contains ("40 .. 400 120 Hz 120")) << parameters[9];
    // Row 4 is parameter 3, a switch: its range and default are given as Off and On, and "-" fills
    // the place of the unit.
    EXPECT_TRUE (words (parameters[4]).joinIntoString (" ").contains ("Off .. On Off - Off")) << parameters[4];

    const auto classes = sectionLines (run.output, "Classes");
    ASSERT_EQ (classes.size(), 3) << run.output;
    // The same class id has to appear in the header of a saved preset, which the preset test below
    // checks.
    EXPECT_TRUE (classes[0].contains ("ABCDEF019182FAEB4B7374725A626C31  Audio Module Class")) << classes[0];
    EXPECT_TRUE (classes[1].contains ("ABCDEF011234ABCD4B7374725A626C31  Component Controller Class")) << classes[1];
    EXPECT_TRUE (classes[2].contains ("ABCDEF01C0DEF00D4B7374725A626C31  Plugin Compatibility Class")) << classes[2];
}

// Follows one preset through the tool: saved from typed settings, inspected as raw bytes, printed
// by "show", and finally used for a render that is compared with one made in this process.
TEST (ToolPreset, SavedPresetShowsItsValuesAndRestoresIntoAFreshRender)
{
    TempFolder temp;
    const auto preset = temp["wide.vstpreset"].getFullPathName();
    const juce::StringArray settings { "gain=-6", "mono=on", "bassHz=90", "width=150" };

    auto save = juce::StringArray { "preset", "save", preset };
    save.addArray (setOptions (settings));
    const auto saved = runTool (save);
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    // A standard VST3 preset file whose component chunk is the plug-in's own state block.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (temp["wide.vstpreset"].loadFileAsData (bytes));
    // The length is passed explicitly because the file is binary: built from the pointer alone,
    // the string would end at the first zero byte.
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_EQ (text.substr (0, 4), "VST3");
    // The header is a four-character tag, a four-byte version and then the class id as 32
    // characters, so the id starts at offset 8.
    EXPECT_EQ (text.substr (8, 32), "ABCDEF019182FAEB4B7374725A626C31");
    EXPECT_NE (text.find ("VC2!"), std::string::npos) << "the module's state block";

    const auto shown = runTool ({ "preset", "show", preset });
    ASSERT_EQ (shown.exitCode, 0) << shown.output;
    // Pan, Bass Mono and DC Filter were not among the settings, so their rows show that untouched
    // parameters are saved at their defaults.
    const std::pair<juce::String, juce::String> values[] = {
        { ParamIDs::gain, "-6.0 dB" }, { ParamIDs::pan, "0" }, { ParamIDs::width, "150 %" }, { ParamIDs::mono, "On" },
        { ParamIDs::bassMono, "Off" }, { ParamIDs::bassHz, "90 Hz" }, { ParamIDs::dc, "Off" },
    };
    const auto lines = juce::StringArray::fromLines (shown.output);
    for (const auto& [id, valueText] : values)
    {
        // Compares the whole first word, so looking for "mono" does not stop at "bassMono". The
        // capture gives the structured binding a name of its own, as C++17 does not let a lambda
        // capture one directly.
        const auto line = std::find_if (lines.begin(), lines.end(), [&id = id] (const auto& l) { return words (l)[0] == id; });
        // Has to be an ASSERT: the next line dereferences the iterator.
        ASSERT_NE (line, lines.end()) << id << " in " << shown.output;
        EXPECT_TRUE (line->trimEnd().endsWith (valueText)) << *line;
    }
    EXPECT_TRUE (shown.output.contains ("<PARAMETERS>")) << shown.output;

    // Rendering from the preset equals rendering with the same values typed in, and --set
    // still applies on top of the preset.
    const auto input = testSignal (20000, 21);
    writeAudio (temp["in.wav"], input, 48000.0);
    const auto fromPreset = runTool ({ "render", temp["in.wav"].getFullPathName(), temp["a.wav"].getFullPathName(),
                                       "--preset", preset, "--set", "dc=on" });
    ASSERT_EQ (fromPreset.exitCode, 0) << fromPreset.output;

    // The first four repeat the saved settings, with 1.0 for a switch that is on. The DC filter is
    // off in the preset, so its change can only match through --set.
    const std::vector<Change> expected { { 0, ParamIDs::gain, -6.0f }, { 0, ParamIDs::mono, 1.0f }, { 0, ParamIDs::bassHz, 90.0f },
                                         { 0, ParamIDs::width, 150.0f }, { 0, ParamIDs::dc, 1.0f } };
    EXPECT_TRUE (sameSamples (readAudio (temp["a.wav"]), renderInProcess (input, 48000.0, 512, expected)));
}

TEST (ToolPreset, ReadsAPresetMadeThroughTheFrameworksHostPath)
{
    // What another host would write: the framework's VST3 hosting code saving the module's preset.
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, ZUNBEL_TEST_BUNDLE);
    ASSERT_EQ (types.size(), 1);
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    // Values set this way are normalised to 0..1, not in the parameter's own units: 0.25 has to
    // come out as Pan -50 below, and 1.0 as On.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (64) == "Pan" || parameter->getName (64) == "DC Filter")
            parameter->setValueNotifyingHost (parameter->getName (64) == "Pan" ? 0.25f : 1.0f);

    juce::MemoryBlock unused;
    instance->getStateInformation (unused);   // hands the pending parameter changes to the module

    // getExtensions calls the visit method that fits the instance's format. If that is not the
    // VST3 one, preset stays empty and the assertion after the call fails.
    struct PresetAccess final : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { preset = client.getPreset(); }
        juce::MemoryBlock preset;
    } access;
    instance->getExtensions (access);
    ASSERT_FALSE (access.preset.isEmpty());

    TempFolder temp;
    ASSERT_TRUE (temp["host.vstpreset"].replaceWithData (access.preset.getData(), access.preset.getSize()));
    const auto shown = runTool ({ "preset", "show", temp["host.vstpreset"].getFullPathName() });
    ASSERT_EQ (shown.exitCode, 0) << shown.output;
    // The spaces are part of the match: "show" pads the name to 16 characters, and the value
    // follows.
    EXPECT_TRUE (shown.output.contains ("Pan             -50")) << shown.output;
    EXPECT_TRUE (shown.output.contains ("DC Filter       On")) << shown.output;
}

TEST (ToolDemo, FixesTheDcOffsetAndThePolarity)
{
    TempFolder temp;
    // Only standard output is captured, so nothing written to standard error can get into the
    // numbers read below.
    const auto run = runTool ({ "demo", "--dir", temp.folder.getFullPathName() }, juce::ChildProcess::wantStdOut);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // The demo prints the same kind of report twice, for its input and for its output; the word
    // "Rendered" separates them, so each number can be looked up in the right half.
    const auto before = run.output.upToFirstOccurrenceOf ("Rendered", false, false);
    const auto after = run.output.fromFirstOccurrenceOf ("Rendered", false, false);
    EXPECT_NEAR (reportedNumber (before, "final"), -1.0f, 0.001f) << run.output;
    EXPECT_NEAR (reportedNumber (after, "final"), 1.0f, 0.001f) << run.output;
    // A gain of 0.7 is 20 * log10 (0.7), about -3.10 dB.
    EXPECT_NEAR (reportedNumber (before, "L"), juce::Decibels::gainToDecibels (0.7f), 0.01f) << run.output;

    // In the second half the offset has gone and both channels carry the same tone.
    const auto output = readAudio (temp["demo-output.wav"]);
    ASSERT_EQ (output.getNumSamples(), 96000);
    double sum = 0.0;
    for (int i = 48000; i < 96000; ++i)
    {
        // Exact equality, not a tolerance: the two channels must hold identical samples. The first
        // difference ends the test, rather than reporting up to 48000 of them.
        ASSERT_EQ (output.getSample (0, i), output.getSample (1, i)) << i;
        sum += output.getSample (0, i);
    }
    // The mean of the 48000 samples summed above is what remains of the offset. The first half is
    // left out, as a DC filter needs time to settle.
    EXPECT_NEAR (sum / 48000.0, 0.0, 0.001);
}
