/*
 * Clears up when SIGINT, SIGTERM or SIGHUP stops the tool: a detached thread waits for them,
 * deletes the files still listed, removes listed folders that are empty, says how many outputs
 * were finished and ends the process. A PendingFile keeps its file on the list for as long as it
 * lives. One mutex guards the list and the counts, so creating, moving and clearing up cannot
 * overlap.
 */
#include "Interruption.h"

#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace
{
    // What an interruption clears up. Once it holds the lock it never lets go: the process ends.
    struct Pending
    {
        std::mutex lock;
        std::vector<juce::File> files, folders;
        int written = 0, expected = 1;
    };

    Pending& pending()
    {
        static auto& instance = *new Pending();   // never destroyed: a signal may come during exit
        return instance;
    }

    sigset_t stopSignals()
    {
        sigset_t set;
        sigemptyset (&set);
        for (const int signal : { SIGINT, SIGTERM, SIGHUP })
            sigaddset (&set, signal);
        return set;
    }

    void say (const juce::String& text)
    {
        const auto* bytes = text.toRawUTF8();
        auto size = std::strlen (bytes);
        while (size > 0)
        {
            const auto done = ::write (STDERR_FILENO, bytes, size);
            if (done <= 0)
                return;
            bytes += done;
            size -= (size_t) done;
        }
    }

    [[noreturn]] void clearUpAndExit (int signal)
    {
        auto& state = pending();
        // Keeping the lock until _exit() stops other threads from creating a listed file or moving
        // one into place during the clear-up.
        state.lock.lock();

        for (const auto& file : state.files)
            file.deleteFile();
        for (const auto& folder : state.folders)
            ::rmdir (folder.getFullPathName().toRawUTF8());   // only when empty

        const auto outcome = state.written == 0 ? juce::String ("nothing written")
                                                : juce::String (state.written) + " of " + juce::String (state.expected)
                                                      + " files written in full, nothing else";
        // A progress line may be showing on the terminal: the message takes its place.
        say ((isatty (STDERR_FILENO) ? "\r\033[K" : "") + juce::String ("zunbel: interrupted; ") + outcome + "\n");
        ::_exit (128 + signal);
    }
}

void Interruption::catchSignals()
{
    // With SIGXFSZ ignored, a write past the file size limit returns an error instead of killing
    // the process.
    std::signal (SIGXFSZ, SIG_IGN);

    const auto signals = stopSignals();
    // Threads inherit this mask from the one that starts them, so it must be set before other
    // threads exist; one with the signals unblocked could take the default action and end the
    // process without any clearing up.
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    std::thread ([signals]
    {
        for (;;)
        {
            int signal = 0;
            if (sigwait (&signals, &signal) == 0)
                clearUpAndExit (signal);
        }
    }).detach();
}

void Interruption::expectOutputs (int count)
{
    const std::lock_guard<std::mutex> hold (pending().lock);
    pending().expected = count;
}

void Interruption::madeFolder (const juce::File& folder)
{
    const std::lock_guard<std::mutex> hold (pending().lock);
    pending().folders.push_back (folder);
}

PendingFile::PendingFile (const juce::File& fileToWrite, const std::function<void()>& create)
    : file (fileToWrite)
{
    // Listing and creating share one hold of the lock, so an interruption cannot find the file
    // made but not listed.
    const std::lock_guard<std::mutex> hold (pending().lock);
    pending().files.push_back (file);
    create();
}

PendingFile::~PendingFile()
{
    const std::lock_guard<std::mutex> hold (pending().lock);
    if (! moved)
        file.deleteFile();

    auto& files = pending().files;
    files.erase (std::find (files.begin(), files.end(), file));
}

bool PendingFile::moveIntoPlace (const std::function<bool()>& move)
{
    // The move and its count are one step to the clear-up, so its message agrees with what is on
    // disk.
    const std::lock_guard<std::mutex> hold (pending().lock);
    moved = move();
    if (moved)
        ++pending().written;
    return moved;
}
