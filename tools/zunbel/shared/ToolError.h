#pragma once

#include <juce_core/juce_core.h>

// Exit codes of the command-line tool, one per kind of failure, so scripts can tell them apart.
enum class ExitCode
{
    ok = 0,
    failed = 1,        // the plug-in could not be loaded or could not run
    usage = 2,         // the command line: unknown command or option, parameter ID or value
    badInput = 3,      // an input audio file or preset that is missing, unreadable or unsuitable
    badOutput = 4,     // an output that would overwrite something, or that could not be written
    findings = 5,      // zunbel check found something at or above its --fail-on severity
    fixFailed = 6      // a fix of zunbel check --fix did not prove out on its result
};

// What fail() throws: main() prints the message and exits with the code; a batch render
// reports it for the one file and goes on with the others.
struct ToolFailure
{
    ExitCode code;
    juce::String message;   // without the "zunbel: " in front
};

// Stops the running command (or the running file of a batch) with a one-line message.
[[noreturn]] inline void fail (ExitCode code, const juce::String& message)
{
    throw ToolFailure { code, message };
}
