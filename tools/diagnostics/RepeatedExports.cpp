// Many exports of the same sessions, to tell apart what the plug-in does from what Ardour does
// on its own. Each round exports, in turn, a session with the plug-in
// active, the same session with the plug-in inserted but switched off, and, where it is built, the
// same session with a pass-through plug-in that does not use the framework. Run by hand, in
// Ardour 7.3 or (ZUNBEL_ARDOUR=8) in Ardour 8:
//   ZUNBEL_DAW_REPEATS=100 build/tools/diagnostics/zunbel_repeated_exports
// ZUNBEL_DAW_VARIANTS=active,control keeps only the variants named; ZUNBEL_ARDOUR_WRAPPER runs
// Ardour's Lua tool under another command (see ArdourSandbox.cpp), valgrind's memcheck for one.
// Ardour 7.3's core dumps are kept (the core size limit is lifted for it) in the folder
// ardour-cores of the working folder, where the system's core pattern (a plain file name) puts
// them; Ardour 8's go with its tree's scratch layer.

#include <gtest/gtest.h>

#include "ArdourSandbox.h"

#include <sys/resource.h>

#include <algorithm>
#include <iostream>
#include <map>

using namespace daw_testing;
using namespace tool_testing;

namespace
{
    struct Variant
    {
        juce::String name;
        SessionSetup setup;
        int exported = 0, damaged = 0, endedEarly = 0, crashedAfterItsEnd = 0, hung = 0;
        juce::StringArray details;
        juce::AudioBuffer<float> firstClean;
    };

    // Samples that differ from the variant's first clean export, leaving out damaged ones: tells a
    // few stray words from an export that is wrong throughout.
    int otherDifferences (const juce::AudioBuffer<float>& audio, const juce::AudioBuffer<float>& clean)
    {
        int count = 0;
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                if (const auto v = audio.getSample (c, i); ! isDamaged (v) && v != clean.getSample (c, i))
                    ++count;
        return count;
    }

}

TEST (ArdourRepeated, ExportsCountedWithThePluginActiveSwitchedOffAndReplaced)
{
    const auto* repeatsText = std::getenv ("ZUNBEL_DAW_REPEATS");
    const int repeats = repeatsText != nullptr ? juce::jmax (1, juce::String (repeatsText).getIntValue()) : 20;
    constexpr int length = 72000;

    const rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
    setrlimit (RLIMIT_CORE, &unlimited);
    const auto cores = juce::File::getCurrentWorkingDirectory().getChildFile ("ardour-cores");
    cores.createDirectory();
    cores.setAsCurrentWorkingDirectory();

    ArdourSandbox ardour;
    ASSERT_TRUE (ardour.scan());
    const auto input = ardour.file ("input.wav");
    writeAudio (input, testSignal (length, 7), 48000.0);

    std::vector<Variant> variants { { "active", {} }, { "switched-off", {} } };
    variants[1].setup.deactivated = true;
   #ifdef ZUNBEL_CONTROL_BUNDLE
    ASSERT_TRUE (ardour.addBundle (juce::File (ZUNBEL_CONTROL_BUNDLE)));
    variants.push_back ({ "control", {} });
    variants.back().setup.pluginName = "Zunbel Control";
   #endif

    // ZUNBEL_DAW_VARIANTS (names separated by commas) keeps only those variants, for slow runs.
    if (const auto* only = std::getenv ("ZUNBEL_DAW_VARIANTS"))
    {
        const auto kept = juce::StringArray::fromTokens (only, ",", "");
        variants.erase (std::remove_if (variants.begin(), variants.end(), [&] (const Variant& v) { return ! kept.contains (v.name); }),
                        variants.end());
    }

    for (auto& v : variants)
    {
        ASSERT_TRUE (withRetries ([&] { return ardour.buildSession (v.name, v.setup); }));
        ASSERT_TRUE (ardour.embedAudio (v.name, input, length));
    }

    for (int round = 0; round < repeats; ++round)
        for (auto& v : variants)
        {
            const auto folder = ardour.file (v.name + "-export");
            folder.deleteRecursively();
            const auto run = ardour.load (v.name, length, folder);
            const auto files = folder.findChildFiles (juce::File::findFiles, false, "*.wav");
            const auto audio = files.size() == 1 ? readAudio (files[0]) : juce::AudioBuffer<float>();
            const auto where = "round " + juce::String (round) + ": ";

            if (run.timedOut)
                ++v.hung, v.details.add (where + "hung");
            else if (! run.finished)
                ++v.endedEarly, v.details.add (where + "ended early, signal " + juce::String (run.signal));
            else if (run.signal != 0)
                ++v.crashedAfterItsEnd, v.details.add (where + "crashed after the export, signal " + juce::String (run.signal)
                                                       + (run.output.contains ("exception not rethrown") ? " (\"FATAL: exception not rethrown\")" : ""));

            if (audio.getNumSamples() == length)
            {
                ++v.exported;
                if (const auto damage = damagedSample (audio); damage.isNotEmpty())
                {
                    ++v.damaged, v.details.add (where + "damaged export: " + damage);
                    if (v.firstClean.getNumSamples() == length)
                        v.details.add (where + "other samples differing from the first clean export: "
                                       + juce::String (otherDifferences (audio, v.firstClean)));
                }
                else if (v.firstClean.getNumSamples() == 0)
                    v.firstClean = audio;
            }
        }

    std::cout << "\n" << repeats << " rounds; per variant: exported, damaged, Ardour ended early, crashed after "
              << "its script's end, hung\n";
    for (const auto& v : variants)
    {
        std::cout << v.name << ": " << v.exported << ", " << v.damaged << ", " << v.endedEarly << ", "
                  << v.crashedAfterItsEnd << ", " << v.hung << "\n";
        for (const auto& d : v.details)
            std::cout << "  " << d << "\n";
    }
    std::cout << "core dumps, if any, are in " << juce::File::getCurrentWorkingDirectory().getFullPathName() << std::endl;
}
