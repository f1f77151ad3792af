// The factory presets this build writes as .vstpreset files (installed where VST3 hosts list a
// vendor's presets): each renders as the plug-in with exactly its settings.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

using namespace tool_testing;

// Compares two ways to the same sound: the tool rendering with the preset file, and an in-process
// render given the settings written out here.
TEST (ToolFactoryPresets, EachRendersAsItsSettings)
{
    struct Preset { const char* name; std::vector<Change> settings; };
    const Preset presets[] = {
        { "Polarity R", { { 0, "invertR", 1.0f } } },
        { "Swap", { { 0, "swap", 1.0f } } },
        { "Mono check", { { 0, "mono", 1.0f } } },
        { "Bass mono 120 Hz", { { 0, "bassMono", 1.0f }, { 0, "bassHz", 120.0f } } },
        { "DC clean-up", { { 0, "dc", 1.0f } } },
        { "Narrower", { { 0, "width", 50.0f } } },
        { "Wider", { { 0, "width", 150.0f } } },
    };

    const juce::File folder (ZUNBEL_FACTORY_PRESETS);
    // The count catches a preset file missing from the table, and the loop catches a table entry
    // without its file; together they keep both sets equal.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles, "*.vstpreset"), (int) std::size (presets));

    TempFolder temp;
    const auto input = testSignal (20000, 11);
    writeAudio (temp["in.wav"], input, 48000.0);
    for (const auto& preset : presets)
    {
        SCOPED_TRACE (preset.name);
        // The table's name is also the file's name, so renaming a preset means changing both.
        const auto file = folder.getChildFile (juce::String (preset.name) + ".vstpreset");
        // A missing file ends the whole test, leaving the presets after it unchecked.
        ASSERT_TRUE (file.existsAsFile());
        const auto out = temp[juce::String (preset.name) + ".wav"];
        const auto run = runTool ({ "render", temp["in.wav"].getFullPathName(), out.getFullPathName(), "--preset", file.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (sameSamples (readAudio (out), renderInProcess (input, 48000.0, 512, preset.settings)));
    }
}
