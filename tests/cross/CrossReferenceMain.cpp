// The Linux side of the comparison with the Windows module.
//   zunbel_cross_reference write FOLDER   the input, the settings as states the Linux module saved,
//                                         and the output the Linux module gives for each
//   zunbel_cross_reference check FOLDER   the states the Windows module saved after restoring
//                                         those must restore here and save the same bytes again

#include "CrossPlatformData.h"
#include "StateChecks.h"

#include <juce_events/juce_events.h>

#include <iostream>

using namespace cross_platform;

namespace
{
    // The settings compared: the defaults, each stage alone, extremes, and everything at once.
    std::vector<vst3_host::Bytes> caseStates (vst3_host::Plugin& plugin)
    {
        // The position in this list is the case number, which sets the file names and the sample
        // rate: width 0 is case 4, at 22050 Hz. Inserting or reordering entries therefore changes
        // the rate of those that follow. With the state added at the end there are 14 cases, 0 to
        // 13.
        const std::vector<std::map<juce::String, double>> settings {
            {},
            { { "gain", -6.0 }, { "pan", 30 } },
            { { "gain", 24.0 }, { "pan", -100 } },
            { { "gain", -24.0 }, { "pan", 100 } },
            { { "width", 0 } },
            { { "width", 200 }, { "bassMono", 1 }, { "bassHz", 120 } },
            { { "mono", 1 }, { "gain", 3.7 } },
            { { "invertL", 1 }, { "swap", 1 } },
            { { "invertR", 1 }, { "width", 37 } },
            { { "dc", 1 } },
            { { "bassMono", 1 }, { "bassHz", 40 } },
            { { "bassMono", 1 }, { "bassHz", 400 }, { "width", 163 } },
            state_checks::movedValues(),
        };
        std::vector<vst3_host::Bytes> states;
        for (const auto& values : settings)
            states.push_back (state_checks::pluginBlock (state_checks::parametersXml (values)));
        // The same moved settings with the host's bypass on, saved by the module itself.
        states.push_back (state_checks::savedMovedState (plugin));
        return states;
    }

    int write (const juce::File& folder)
    {
        vst3_host::LoadedModule module;
        if (module.factory == nullptr)
        {
            std::cerr << "the Linux module did not load: " << vst3_host::loadError() << "\n";
            return 1;
        }
        // The whole folder goes, Windows states included, so that files from an earlier, longer
        // run are not counted as cases. This comes after the module has loaded, so a failed load
        // leaves the old files in place.
        folder.deleteRecursively();
        folder.createDirectory();

        const auto input = makeInput();
        std::vector<vst3_host::Bytes> states;
        {
            // This instance serves only the parameter list and the case states, and ends with the
            // block; the renders below use others.
            vst3_host::Plugin plugin (module);
            parametersFile (folder).replaceWithText (describeParameters (plugin).joinIntoString ("\n"));
            states = caseStates (plugin);
        }
        bool ok = writeSignal (inputFile (folder), input);
        for (int i = 0; i < (int) states.size(); ++i)
        {
            // A new instance for each case keeps filter and smoothing state from one render out of
            // the next.
            vst3_host::Plugin plugin (module, sampleRateFor (i));
            plugin.restore (states[(size_t) i].data(), states[(size_t) i].size());
            // The file holds what the module saves after restoring, not the block built above, so
            // the other side compares against the module's own bytes. The state is taken before
            // render(), which sends swap changes to the plug-in. The write stands left of the &&
            // so that an earlier failure does not skip it.
            ok = writeBytes (linuxState (folder, i), plugin.componentState()) && ok;
            ok = writeSignal (linuxOutput (folder, i), render (plugin, input)) && ok;
        }
        std::cout << "wrote " << states.size() << " settings and the Linux module's output for each (at "
                  << "sample rates from 22.05 to 192 kHz) to "
                  << folder.getFullPathName() << "\n";
        return ok ? 0 : 1;
    }

    int check (const juce::File& folder)
    {
        vst3_host::LoadedModule module;
        if (module.factory == nullptr)
        {
            std::cerr << "the Linux module did not load: " << vst3_host::loadError() << "\n";
            return 1;
        }
        const auto cases = countCases (folder);
        int passed = 0, failed = 0;
        for (int i = 0; i < cases; ++i)
        {
            const auto fromWindows = readBytes (windowsState (folder, i));
            const auto expected = readBytes (linuxState (folder, i));
            // No audio is rendered here, so the case's sample rate is not needed.
            vst3_host::Plugin plugin (module);
            // An empty read means there is no usable Windows state; it counts as a failure without
            // being passed to restore().
            const auto result = fromWindows.empty() ? Steinberg::kResultFalse
                                                    : plugin.restore (fromWindows.data(), fromWindows.size());
            const auto resaved = plugin.componentState();
            // Restoring without an error is not enough: the Windows bytes must equal the Linux
            // ones, and saving again must reproduce them.
            if (result == Steinberg::kResultOk && fromWindows == expected && resaved == expected)
            {
                ++passed;
                continue;
            }
            ++failed;
            // The first cause that applies is named, so a state with other bytes that also fails
            // to restore is reported only for its bytes.
            std::cout << "setting " << i << ": " << (fromWindows.empty() ? "no state from the Windows module"
                                                     : fromWindows != expected ? "the Windows module saved other bytes than the Linux module"
                                                     : "the Windows state does not restore to the same state on Linux") << "\n";
        }
        std::cout << "Windows states restored on Linux: " << passed << " passed, " << failed << " failed\n";
        // Zero cases is a failure too, so a wrong or empty folder cannot pass.
        return failed == 0 && cases > 0 ? 0 : 1;
    }
}

int main (int argc, char** argv)
{
    // Declared first so that JUCE stays initialised until everything else in main has been
    // destroyed.
    juce::ScopedJuceInitialiser_GUI framework;
    const juce::String command = argc == 3 ? argv[1] : "";
    // A relative path is resolved against the working directory, and an absolute one is taken as
    // it is. With the wrong number of arguments this is the working directory itself, but the
    // command is then empty and neither branch touches it.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argc == 3 ? argv[2] : "");
    if (command == "write")
        return write (folder);
    if (command == "check")
        return check (folder);
    std::cerr << "usage: zunbel_cross_reference write|check FOLDER\n";
    // Exit code 2 marks wrong usage, apart from the 1 that write and check return on failure.
    return 2;
}
