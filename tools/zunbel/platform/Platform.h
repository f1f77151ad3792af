#pragma once

#include <juce_core/juce_core.h>

// What the tool does differently on Linux and on Windows (PlatformPosix.cpp, PlatformWindows.cpp).
namespace Platform
{
    // The words after the program's name, as typed: on Windows read from the wide command line,
    // so names in any script survive.
    juce::StringArray commandLineWords (int argc, char* argv[]);

    // Readies the terminal: on Windows the console shows UTF-8 and the progress line's escape codes.
    void prepareConsole();

    bool standardErrorIsTerminal();

    // Writes straight to standard error, with no buffering and no allocation: safe while the
    // process is being stopped.
    void writeToStandardError (const char* text);

    // Ends the process at once with that status, without running any destructor.
    [[noreturn]] void endNow (int status);

    // Where the tool looks for "Kestrune Zunbel.vst3" when no --plugin is given, in order.
    juce::Array<juce::File> bundlePlaces();
}
