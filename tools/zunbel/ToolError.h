#pragma once

#include <juce_core/juce_core.h>

// Exit codes of the command-line tool, one per kind of failure, so scripts can tell them apart.
enum class ExitCode
{
    ok = 0,
    failed = 1,        // the plug-in could not be loaded or could not run
    usage = 2,         // the command line: unknown command or option, parameter ID or value
    badInput = 3,      // an input audio file or preset that is missing, unreadable or unsuitable
    badOutput = 4      // an output that would overwrite something, or that could not be written
};

// Stops the running command: prints "zunbel: <message>" on one line and exits with the code.
[[noreturn]] inline void fail (ExitCode code, const juce::String& message)
{
    juce::ConsoleApplication::fail ("zunbel: " + message, (int) code);
}
