// The built plug-in in a DAW with a VST3 host of its own: Ardour, headless (7.3 or 8, the one
// ZUNBEL_ARDOUR picks: ArdourHost.h; ctest runs every test in both). It scans the bundle,
// keeps the parameters through a saved and reloaded session, restores a state the plug-in saved,
// loads a preset picked from its preset list while the engine runs (a factory preset too, from
// the VST3 and the LV2 list), and renders audio sample for sample like the processor built into
// this test; the LV2 plug-in the same through Ardour's LV2 host.

#include <gtest/gtest.h>

#include "ArdourHost.h"
#include "ArdourSandbox.h"

#include "ParamIDs.h"
#include "ProcessorHelpers.h"
#include "TamskZunbelProcessor.h"

#include <iostream>
#include <optional>
#include <set>

using namespace daw_testing;
using namespace tool_testing;
using testing_helpers::firstDifference;

namespace
{
    constexpr double sampleRate = 48000.0;   // the rate of the sessions the scripts create
    constexpr int fileLength = 72000;

    // Noise with DC on the left, then a stretch of digital silence, full-scale peaks of both
    // signs on both channels, and a stretch of pure DC.
    juce::AudioBuffer<float> testFile()
    {
        auto audio = testSignal (fileLength, 7);
        audio.clear (20000, 4000);
        for (int channel = 0; channel < 2; ++channel)
        {
            audio.setSample (channel, 30000, channel == 0 ? 1.0f : -1.0f);
            audio.setSample (channel, 30001, channel == 0 ? -1.0f : 1.0f);
            audio.setSample (channel, 30002, 1.0f);
            for (int i = 50000; i < 56000; ++i)
                audio.setSample (channel, i, channel == 0 ? 0.5f : -0.25f);
        }
        return audio;
    }

    // A setting in the parameter's own unit, as a user types it: dB, percent, Hz, 1/0 for switches.
    struct Setting
    {
        juce::String id;
        float value;
    };

    // How Ardour numbers and scales the parameter: the plug-in's own order and normalisation.
    ParameterValue inArdour (const Setting& setting)
    {
        TamskZunbelProcessor processor;
        auto* parameter = processor.apvts.getParameter (setting.id);
        return { parameter->getParameterIndex(), (double) parameter->convertTo0to1 (setting.value) };
    }

    std::vector<Change> changesAt (juce::int64 sample, const std::vector<Setting>& settings)
    {
        std::vector<Change> changes;
        for (const auto& s : settings)
            changes.push_back ({ sample, s.id, s.value });
        return changes;
    }

    // A preset saved by the zunbel tool, as a user saves one.
    ::testing::AssertionResult savePreset (const juce::File& file, const std::vector<Setting>& settings)
    {
        juce::StringArray arguments { "preset", "save", file.getFullPathName() };
        for (const auto& s : settings)
            arguments.addArray ({ "--set", s.id + "=" + juce::String (s.value) });
        const auto run = runTool (arguments);
        if (run.exitCode != 0)
            return ::testing::AssertionFailure() << "step 'zunbel preset save': " << run.output;
        return ::testing::AssertionSuccess();
    }

    struct ArdourExport
    {
        juce::AudioBuffer<float> audio;
        int cycle = 0;   // Ardour's process cycle, in samples
        ArdourRun output;   // what the export's script printed
    };

    // Ardour's export of a file through a session built and reloaded with the plug-in set up so;
    // given a preset name, the preset is picked from the plug-in's list after loading.
    ::testing::AssertionResult exportThroughArdour (ArdourSandbox& ardour, const juce::String& name, const juce::File& input,
                                                    const SessionSetup& setup, const juce::File& state, ArdourExport& result,
                                                    const juce::String& presetName = {})
    {
        return withRetries ([&]() -> ::testing::AssertionResult {
            if (auto built = ardour.buildSession (name, setup); ! built)
                return built;
            if (auto embedded = ardour.embedAudio (name, input, fileLength); ! embedded)
                return embedded;
            if (state != juce::File())
                if (auto restored = ardour.restoreState (name, state); ! restored)
                    return restored;

            const auto folder = ardour.file (name + "-export");
            folder.deleteRecursively();
            const auto run = ardour.load (name, fileLength, folder, presetName);
            if (presetName.isNotEmpty() && ! run.output.contains ("preset|loaded"))
                return ::testing::AssertionFailure() << "step 'pick preset " << presetName << " in " << name << "': "
                                                     << run.output;
            const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
            result.audio = files.size() == 1 ? readAudio (files[0]) : juce::AudioBuffer<float>();
            result.cycle = run.linesStartingWith ("cycle")[0].getIntValue();
            result.output = run;
            if (! run.finished || result.audio.getNumSamples() != fileLength)
                return ::testing::AssertionFailure() << "step 'export " << name << "': " << result.audio.getNumSamples()
                                                     << " samples\n" << run.output;
            // A sample no setting can make fails the step: it is the plug-in's until shown
            // otherwise. Ardour 7.3 writes such samples itself now and then (stray words of freed
            // memory, one buffer's length apart on one channel, also with the plug-in switched off
            // or another plug-in in its place): with two Ardour processes at work, about 1 export
            // in 40 while the scripts waited for cycles through Ardour's own call, about 1 in 600
            // since (lua/cycles.lua); the DAW tests run one at a time and alone
            // (tests/CMakeLists.txt), where it is rarer still. Ardour 8 writes none with the same
            // plug-in, so there a damaged export fails at once; in 7.3 the step is tried again.
            if (const auto corrupted = damagedSample (result.audio, result.cycle); corrupted.isNotEmpty())
            {
                exportDamaged();
                return ::testing::AssertionFailure() << "step 'export " << name << "': damaged export, " << corrupted;
            }
            return ::testing::AssertionSuccess();
        });
    }

    // A session built with the plug-in set up so (and given the state, if any), saved, and loaded
    // again by a fresh Ardour process.
    ::testing::AssertionResult buildAndReload (ArdourSandbox& ardour, const SessionSetup& setup, const juce::File& state,
                                               ArdourRun& run)
    {
        if (auto built = ardour.buildSession ("session", setup); ! built)
            return built;
        if (state != juce::File())
            if (auto restored = ardour.restoreState ("session", state); ! restored)
                return restored;
        run = ardour.load ("session");
        if (! run.finished)
            return ::testing::AssertionFailure() << "step 'reload': " << run.output;
        return ::testing::AssertionSuccess();
    }
}

TEST (Ardour, ScanReportsTheModuleAsItsFactoryDescribesIt)
{
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());

    const auto run = ardour.lua ("describe.lua", { ardour.file ("describe").getFullPathName() });
    ASSERT_TRUE (run.finished) << "step 'list plug-ins': " << run.output;
    const auto plugins = run.linesStartingWith ("vst3");
    ASSERT_EQ (plugins.size(), 1) << run.output;

    // name | vendor | category | class ID of the audio component (ABCDEF01 9182FAEB, then the
    // manufacturer code "Kstr" and the plug-in code "Zbl1") | audio in | audio out | MIDI in |
    // MIDI out | instrument
    EXPECT_EQ (plugins[0], "Kestrune Zunbel|Kestrune|Fx|ABCDEF019182FAEB4B7374725A626C31|2|2|0|0|false");
}

TEST (Ardour, SessionKeepsAllElevenParametersThroughSaveAndReload)
{
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());

    // Every parameter away from its default, every kind: dB, balance, percent, Hz, switches.
    const std::vector<Setting> settings { { ParamIDs::gain, -7.5f }, { ParamIDs::pan, -30.0f }, { ParamIDs::width, 150.0f },
                                          { ParamIDs::invertL, 1.0f }, { ParamIDs::invertR, 1.0f }, { ParamIDs::swap, 1.0f },
                                          { ParamIDs::mono, 1.0f }, { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 90.0f },
                                          { ParamIDs::dc, 1.0f } };
    SessionSetup setup;
    for (const auto& s : settings)
        setup.parameters.push_back (inArdour (s));
    const int bypass = (int) settings.size();
    setup.parameters.push_back ({ bypass, 1.0 });

    ArdourRun run;
    ASSERT_TRUE (withRetries ([&] { return buildAndReload (ardour, setup, {}, run); }));

    TamskZunbelProcessor processor;
    juce::StringArray names;
    for (auto* parameter : processor.getParameters())
        names.add (parameter->getName (100));
    names.add ("Bypass");

    const auto lines = run.linesStartingWith ("parameter");
    const auto values = reportedParameters (run);
    ASSERT_EQ (lines.size(), names.size()) << run.output;
    for (const auto& p : setup.parameters)
    {
        EXPECT_EQ (lines[p.index].fromFirstOccurrenceOf ("|", false, false).upToFirstOccurrenceOf ("|", false, false),
                   names[p.index]);
        // Ardour keeps doubles; the plug-in holds the value as a float.
        EXPECT_NEAR (values[(size_t) p.index], p.normalised, 1.0e-6) << names[p.index];
    }
}

TEST (Ardour, RestoresAStateTheToolSavedIntoTheSessionPlugin)
{
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());

    const std::vector<Setting> settings { { ParamIDs::gain, -3.0f }, { ParamIDs::pan, 40.0f }, { ParamIDs::invertR, 1.0f },
                                          { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 200.0f } };
    const auto preset = ardour.file ("saved.vstpreset");
    ASSERT_TRUE (savePreset (preset, settings));

    ArdourRun run;
    ASSERT_TRUE (withRetries ([&] { return buildAndReload (ardour, {}, preset, run); }));

    const auto values = reportedParameters (run);
    ASSERT_EQ (values.size(), 11u) << run.output;
    std::vector<double> expected;
    TamskZunbelProcessor defaults;
    for (auto* parameter : defaults.getParameters())
        expected.push_back (parameter->getDefaultValue());
    expected.push_back (0.0);
    for (const auto& s : settings)
    {
        const auto p = inArdour (s);
        expected[(size_t) p.index] = p.normalised;
    }
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (values[i], expected[i], 1.0e-6) << "parameter " << i;
}

TEST (Ardour, APresetPickedFromItsListWhileTheEngineRunsLoadsAndIsRendered)
{
    // Picking a preset makes Ardour 7.3 hold its processing lock through the plug-in's state load;
    // a plug-in that calls back into the host from inside that load leaves Ardour waiting on itself.
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());

    const auto input = ardour.file ("input.wav");
    writeAudio (input, testFile(), sampleRate);
    // The gain stays at 0 dB: a gain set while Ardour idles glides there over the idle blocks, which
    // the reference, starting at its target, does not.
    const std::vector<Setting> settings { { ParamIDs::pan, 25.0f }, { ParamIDs::width, 60.0f }, { ParamIDs::invertL, 1.0f },
                                          { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 150.0f }, { ParamIDs::dc, 1.0f } };
    const auto preset = ardour.file ("fix.vstpreset");
    ASSERT_TRUE (savePreset (preset, settings));
    ASSERT_TRUE (ardour.installPreset (preset, "zunbel-fix"));

    ArdourExport picked;
    ASSERT_TRUE (exportThroughArdour (ardour, "picked", input, {}, {}, picked, "zunbel-fix"));

    writeAudio (ardour.file ("expected.wav"), renderInProcess (testFile(), sampleRate, 1, changesAt (0, settings)), sampleRate);
    ArdourExport expected;
    ASSERT_TRUE (exportThroughArdour (ardour, "expected", ardour.file ("expected.wav"), {}, {}, expected));
    EXPECT_TRUE (sameSamples (picked.audio, expected.audio)) << "step 'compare the exports'";
}

// A factory preset as a user finds it: picked by name from Ardour's list of the VST3 plug-in's
// presets (the file installed where the package puts them) and of the LV2 plug-in's (from its
// bundle), and rendered as its setting.
TEST (Ardour, AFactoryPresetPickedFromTheVst3AndLv2ListsIsRendered)
{
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());
    const auto input = ardour.file ("input.wav");
    writeAudio (input, testFile(), sampleRate);
    ASSERT_TRUE (ardour.installPreset (juce::File (ZUNBEL_FACTORY_PRESETS).getChildFile ("Polarity R.vstpreset"), "Polarity R"));

    writeAudio (ardour.file ("expected.wav"), renderInProcess (testFile(), sampleRate, 1, changesAt (0, { { ParamIDs::invertR, 1.0f } })),
                sampleRate);
    ArdourExport expected;
    ASSERT_TRUE (exportThroughArdour (ardour, "expected", ardour.file ("expected.wav"), {}, {}, expected));

    for (const bool lv2 : { false, true })
    {
        SCOPED_TRACE (lv2 ? "LV2" : "VST3");
        SessionSetup setup;
        setup.lv2 = lv2;
        ArdourExport picked;
        ASSERT_TRUE (exportThroughArdour (ardour, lv2 ? "factory-lv2" : "factory-vst3", input, setup, {}, picked, "Polarity R"));
        EXPECT_TRUE (sameSamples (picked.audio, expected.audio)) << "step 'compare the exports'";
    }
}

namespace
{
    // The test file rendered by the processor built into this test with these changes, passed
    // through the same kind of session with the plug-in at its neutral defaults. Blocks of one
    // sample, so that a change lands on exactly the sample the host gave it.
    ::testing::AssertionResult renderedAndPassed (ArdourSandbox& ardour, const juce::String& name,
                                                  const std::vector<Change>& changes, ArdourExport& result)
    {
        writeAudio (ardour.file (name + ".wav"), renderInProcess (testFile(), sampleRate, 1, changes), sampleRate);
        return exportThroughArdour (ardour, name, ardour.file (name + ".wav"), {}, {}, result);
    }

    struct RenderCase
    {
        const char* name;
        std::vector<Setting> settings;               // set through Ardour
        std::vector<Setting> preset;                 // saved by the tool, restored as the session's state
        std::optional<std::pair<Setting, int>> automated;   // automated to this value at this sample
    };

    const RenderCase renderCases[] = {
        { "InvertRightGain",   { { ParamIDs::invertR, 1.0f }, { ParamIDs::gain, 6.0f } }, {}, {} },
        { "GainRamp",          {}, {}, std::make_pair (Setting { ParamIDs::gain, 6.0f }, 36000) },
        { "Width150BassMono",  { { ParamIDs::width, 150.0f }, { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 90.0f } }, {}, {} },
        { "DcFilter",          { { ParamIDs::dc, 1.0f } }, {}, {} },
        { "Mono",              { { ParamIDs::mono, 1.0f } }, {}, {} },
        { "InvertSwap",        { { ParamIDs::invertL, 1.0f }, { ParamIDs::swap, 1.0f } }, {}, {} },
        { "Balance",           { { ParamIDs::pan, -30.0f }, { ParamIDs::gain, -2.5f } }, {}, {} },
        { "WidthAutomated",    { { ParamIDs::dc, 1.0f } }, {}, std::make_pair (Setting { ParamIDs::width, 0.0f }, 15000) },
        { "SwitchAutomated",   { { ParamIDs::pan, 20.0f } }, {}, std::make_pair (Setting { ParamIDs::invertL, 1.0f }, 26003) },
        { "PresetState",       {}, { { ParamIDs::gain, 4.0f }, { ParamIDs::width, 180.0f }, { ParamIDs::invertR, 1.0f },
                                     { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 250.0f }, { ParamIDs::dc, 1.0f } }, {} },
    };

    void PrintTo (const RenderCase& c, std::ostream* os) { *os << c.name; }

    class ArdourRender : public ::testing::TestWithParam<RenderCase> {};
}

namespace
{
    // One rendering of a case through Ardour and in process. Two of Ardour's exports of the same
    // music that disagree from their very first sample are told (exportsApartFromTheStart).
    ::testing::AssertionResult renderThroughArdour (const RenderCase& c)
    {
        ArdourSandbox ardour;
        if (auto scanned = ardour.scan(); ! scanned)
            return scanned;

        const auto input = ardour.file ("input.wav");
        writeAudio (input, testFile(), sampleRate);

        SessionSetup setup;
        for (const auto& s : c.settings)
            setup.parameters.push_back (inArdour (s));
        if (c.automated)
        {
            const auto p = inArdour (c.automated->first);
            setup.automation.push_back ({ p.index, c.automated->second, p.normalised });
        }
        juce::File preset;
        if (! c.preset.empty())
        {
            preset = ardour.file ("state.vstpreset");
            if (! savePreset (preset, c.preset))
                return ::testing::AssertionFailure() << "step 'save the preset'";
        }

        ArdourExport withPlugin;
        if (auto exported = exportThroughArdour (ardour, "settings", input, setup, preset, withPlugin); ! exported)
            return exported;

        auto changes = changesAt (0, c.settings);
        for (const auto& change : changesAt (0, c.preset))
            changes.push_back (change);

        if (c.automated)
        {
            // Ardour hands each automation event to the plug-in at its own offset in the process
            // cycle, and the change must take effect on exactly that sample, not at a cycle boundary.
            ArdourExport unchanged;
            if (auto passed = renderedAndPassed (ardour, "unchanged", changes, unchanged); ! passed)
                return passed;
            // Ardour 8 hands some events to the plug-in a few samples early (ArdourHost.h): there the
            // change must take effect on the sample Ardour gave it, inside the cycle, not at its start.
            const auto landed = firstDifference (withPlugin.audio, unchanged.audio);
            const auto event = c.automated->second;
            const auto early = ardourUnderTest().vst3AutomationSamplesEarly;
            if (event % withPlugin.cycle == 0)
                return ::testing::AssertionFailure() << "the event must fall inside a cycle to show where it lands";
            if (landed == 0)
                exportsApartFromTheStart();
            if ((early == 0 && landed != event) || ! (landed <= event && landed >= event - early && landed % withPlugin.cycle != 0))
                return ::testing::AssertionFailure() << "the automation of the event at sample " << event
                                                     << " took effect at sample " << landed << " ("
                                                     << sameSamples (withPlugin.audio, unchanged.audio).message() << ")";
            changes.push_back ({ landed, c.automated->first.id, c.automated->first.value });
        }

        ArdourExport expected;
        if (auto passed = renderedAndPassed (ardour, "expected", changes, expected); ! passed)
            return passed;
        auto same = sameSamples (withPlugin.audio, expected.audio);
        if (same)
            return same;
        if (firstDifference (withPlugin.audio, expected.audio) == 0)
            exportsApartFromTheStart();
        return same << " step 'compare the exports'";
    }
}

// Ardour's own path is not promised to be bit-transparent, so like is compared with like: the
// file rendered by the plug-in in Ardour with the settings, against the in-process processor's
// rendering of the same file passed through the same kind of session with the plug-in at its
// neutral defaults.
// A case whose exports disagree from their very first sample is rendered again (withCaseRetries):
// seen in two of six runs of the stage, once in each Ardour, never in 40 of these cases run one
// after another alone. A plug-in that takes its settings late or wrongly does so on every attempt.
TEST_P (ArdourRender, MatchesTheInProcessProcessorSampleForSample)
{
    EXPECT_TRUE (withCaseRetries ([&] { return renderThroughArdour (GetParam()); }));
}

INSTANTIATE_TEST_SUITE_P (Daw, ArdourRender, ::testing::ValuesIn (renderCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// The LV2 plug-in in Ardour, found by Ardour's own LV2 discovery: its parameters are properties to
// Ardour (LV2 parameters, set and automated in their own units). A session with every parameter
// moved, one of them automated, is saved, loaded again by a fresh Ardour and rendered sample for
// sample like the processor built into this test.
TEST (ArdourLv2, KeepsEveryParameterThroughSaveAndReloadAndRendersSampleForSample)
{
    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());   // the reference passes through sessions with the VST3 plug-in
    const auto input = ardour.file ("input.wav");
    writeAudio (input, testFile(), sampleRate);

    // Nine set through Ardour; the tenth, mono (which would hide width and balance), automated.
    const std::vector<Setting> settings { { ParamIDs::gain, -7.5f }, { ParamIDs::pan, -30.0f }, { ParamIDs::width, 150.0f },
                                          { ParamIDs::invertL, 1.0f }, { ParamIDs::invertR, 1.0f }, { ParamIDs::swap, 1.0f },
                                          { ParamIDs::bassMono, 1.0f }, { ParamIDs::bassHz, 90.0f }, { ParamIDs::dc, 1.0f } };
    const Setting automated { ParamIDs::mono, 1.0f };
    const int event = 26003;

    SessionSetup setup;
    setup.lv2 = true;
    for (const auto& s : settings)
        setup.properties.push_back ({ s.id, s.value });
    setup.propertyAutomation.push_back ({ automated.id, event, automated.value });

    ArdourExport withPlugin;
    ASSERT_TRUE (exportThroughArdour (ardour, "lv2-settings", input, setup, {}, withPlugin));

    // Ardour lists the ten parameters, by their URIs.
    std::set<juce::String> listed, expectedIds;
    for (const auto& line : withPlugin.output.linesStartingWith ("property"))
        listed.insert (line.upToFirstOccurrenceOf ("|", false, false).fromLastOccurrenceOf (":", false, false));
    TamskZunbelProcessor processor;
    for (auto* parameter : processor.getParameters())
        expectedIds.insert (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->getParameterID());
    EXPECT_EQ (listed, expectedIds) << withPlugin.output.output;

    // VST3 automation arrives on its sample; an LV2 parameter's automation does not. Ardour 7.3
    // hands it to the plug-in at the start of the process cycle after the event (its LV2 host
    // reads property automation once per cycle); Ardour 8 does the same (in both, the event at
    // 26003 takes effect at 26879, with 1024-sample cycles). The plug-in
    // must apply it on the sample it is given: the render matches the processor's with the change
    // on the sample where it took effect, which lies within one cycle after the event.
    auto changes = changesAt (0, settings);
    ArdourExport unchanged;
    ASSERT_TRUE (renderedAndPassed (ardour, "unchanged", changes, unchanged));
    const auto landed = firstDifference (withPlugin.audio, unchanged.audio);
    std::cout << ardourUnderTest().name << ": the LV2 automation event at sample " << event << " took effect at sample "
              << landed << " (process cycle " << withPlugin.cycle << ")" << std::endl;
    ASSERT_GE (landed, event) << "the automation took effect before its event";
    ASSERT_LE (landed, event + withPlugin.cycle) << "the automation took effect more than a cycle after its event";

    changes.push_back ({ landed, automated.id, automated.value });
    ArdourExport expected;
    ASSERT_TRUE (renderedAndPassed (ardour, "expected", changes, expected));
    EXPECT_TRUE (sameSamples (withPlugin.audio, expected.audio)) << "step 'compare the exports'";
}
