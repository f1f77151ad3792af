// zunbel: renders audio files through the Kestrune Zunbel VST3 module, shows what a host sees
// of it, and saves and shows its presets.

#include "platform/Interruption.h"
#include "platform/Platform.h"
#include "shared/Commands.h"
#include "shared/ToolError.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
    // Kept by hand: a new command or option needs its lines here, and a new command also needs a
    // branch in run() and a place in the list of its last message.
    const char* const usage =
        "usage: zunbel <command> [options]\n"
        "\n"
        "  info                         what a host sees: identity, buses, parameters, class IDs\n"
        "  render IN OUT [options]      process IN (WAV, AIFF, FLAC, Ogg Vorbis or MP3) into OUT\n"
        "                               (WAV, AIFF or FLAC, from its extension)\n"
        "  render IN... --out-dir DIR [options]\n"
        "                               process many files (or the audio files in folders) into DIR,\n"
        "                               under their own names, several at once\n"
        "      --set ID=VALUE             set a parameter, as typed into a host (gain=-6, width=150, dc=on)\n"
        "      --preset FILE              start from a saved preset (--set values apply on top)\n"
        "      --automate ID=VALUE@SECONDS  change a parameter from the sample nearest that time\n"
        "                                 (time x sample rate, rounded); it must fall inside the file\n"
        "      --block N                  block size in samples (default 512)\n"
        "      --mono-to-stereo           send a mono file to both channels\n"
        "      --force                    replace an existing OUT (or existing files in DIR)\n"
        "      --out-dir DIR              where the outputs of many files go (made if missing)\n"
        "      -j N, --jobs N             files rendered at once (default: the number of cores)\n"
        "      --format wav|aiff|flac     the outputs' format (default: the input's; WAV for Ogg and MP3)\n"
        "  check IN... [options]        examine files (or the audio files in folders): levels, true peak,\n"
        "                               loudness, correlation, balance, width; what is wrong and the\n"
        "                               settings that mend it\n"
        "      --json | --csv             one JSON object (a line) or one CSV row per file\n"
        "      --fail-on SEVERITY         exit 5 when a finding is this bad: info, warning, error\n"
        "                                 (default) or none\n"
        "      --true-peak-limit DBTP     a true peak above it is a finding (default -1)\n"
        "      --fix OUT-DIR              render each file with findings into OUT-DIR with its mending\n"
        "                                 settings, as a file of its own kind, and prove the fix on the\n"
        "                                 result: a fix that fails is not kept (--force replaces outputs)\n"
        "      --plot DIR                 a PNG per stereo file: levels and correlation over time, goniometer\n"
        "      --read-truncated           check what a file cut short holds, instead of refusing it\n"
        "      -j N, --block N            files checked at once; block size of the meters (default 512)\n"
        "  preset save FILE [--set ID=VALUE ...] [--force]   write a .vstpreset\n"
        "  preset show FILE             print a preset's parameters and state\n"
        "  preset factory DIR [--lv2-bundle BUNDLE] [--force]\n"
        "                               write the factory presets: a .vstpreset each into DIR, and\n"
        "                               into the LV2 bundle's presets.ttl and manifest\n"
        "  demo [--dir DIR]             render a test file that needs fixing, and show the meters\n"
        "  help, --help                 show this help\n"
        "  --version                    show zunbel's version\n"
        "\n"
        "Every command takes --plugin PATH to load another build of the .vst3 bundle.\n";

    // Picks the command by the first word, passes it the remaining words and returns the process's
    // exit code. Names are compared exactly, capitals included. A ToolFailure thrown on the way is
    // left for main() to report.
    int run (const juce::StringArray& words)
    {
        // A StringArray gives an empty string for an index out of range, so a call without any
        // words ends up in the help branch below.
        const auto command = words[0];
        // Start and count are both clamped so that an empty list stays empty. For "render a.wav
        // b.wav" the start is 1 and the count 2; with no words both are 0.
        const juce::StringArray rest (words.strings.begin() + std::min (1, words.size()), std::max (0, words.size() - 1));

        if (command == "info")    return runInfo (rest);
        if (command == "render")  return runRender (rest);
        if (command == "preset")  return runPreset (rest);
        if (command == "demo")    return runDemo (rest);
        if (command == "check")   return runCheck (rest);

        if (command == "--version")
        {
            std::cout << "zunbel " << JucePlugin_VersionString << " (Kestrune Zunbel)\n";
            return (int) ExitCode::ok;
        }

        // Asking for help and giving no command print the same text but differ in the exit code:
        // the first succeeds, the second is a usage error that a script can notice.
        if (command.isEmpty() || command == "help" || command == "--help" || command == "-h")
        {
            std::cout << usage;
            return command.isEmpty() ? (int) ExitCode::usage : (int) ExitCode::ok;
        }

        // No return follows, so the function relies on fail() not coming back.
        fail (ExitCode::usage, "unknown command '" + command + "'; commands: info, render, check, preset, demo, help, --version");
    }
}

int main (int argc, char* argv[])
{
    // Comes first because it blocks the stop signals in this thread, and threads started later
    // inherit that. A thread started earlier could still be hit by a signal's default action,
    // which ends the process without clearing up.
    Interruption::catchSignals();
    Platform::prepareConsole();
    // Lives to the end of main(), so whatever a command creates on its stack is destroyed before
    // JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI framework;

    const auto words = Platform::commandLineWords (argc, argv);

    // By the time the handler runs, the command's local objects have been destroyed, so their own
    // clearing up is done before the message appears.
    try
    {
        return run (words);
    }
    catch (const ToolFailure& failure)
    {
        // Errors go to standard error, which keeps them out of results piped from standard output.
        std::cerr << "zunbel: " << failure.message << std::endl;
        return (int) failure.code;
    }
}
