#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// When the tool is stopped by SIGINT (Ctrl-C), SIGTERM or SIGHUP, it deletes the files it is
// still writing under temporary names, says so on one line and exits with 128 + the signal's
// number (130, 143, 129). Outputs already complete have been moved into place and stay.
// On Windows the console's Ctrl+C and Ctrl+Break stop it the same way with 130, and closing the
// console window, logging off or shutting down with 129 (InterruptionPosix.cpp,
// InterruptionWindows.cpp).
namespace Interruption
{
    // First thing in main(), before any thread starts: every thread inherits these signals
    // blocked, and one thread of its own waits for them. SIGXFSZ is ignored, so a file-size
    // limit makes a write fail and be reported like a full disk instead of killing the tool.
    // On Windows a console control handler takes the events, on a thread the system starts.
    void catchSignals();

    // How many outputs the command writes, for the message that counts those written in full.
    void expectOutputs (int count);

    // A folder made for the outputs: removed on an interruption when nothing was written in it.
    void madeFolder (const juce::File& folder);

    // What a stop does, from the thread that learnt of it: deletes the files being written and
    // the folders left empty, says how many outputs were complete, and ends the process.
    [[noreturn]] void clearUpAndExit (int status);
}

// A file being written under a temporary name, which an interruption deletes. Making it and
// moving it into place each happen in one step that an interruption cannot cut in two.
class PendingFile
{
public:
    // Registers the file and runs 'create', which makes it.
    PendingFile (const juce::File& file, const std::function<void()>& create);

    // Deletes the file unless it was moved into place.
    ~PendingFile();

    // Runs 'move', which gives the finished file its real name; says whether it did.
    bool moveIntoPlace (const std::function<bool()>& move);

private:
    juce::File file;
    bool moved = false;

    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};
