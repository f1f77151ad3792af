/*
 * One lock guards the record of unfinished files, new folders and counts. PendingFile objects
 * enter and leave that record as they are made, moved and destroyed. An interruption takes the
 * lock for good, so other threads that reach for it wait until the process ends. The lock is not
 * recursive: the create and move callbacks run while it is held and must not call back into this
 * code.
 */
#include "platform/Interruption.h"

#include "platform/Platform.h"

#include <mutex>
#include <vector>

namespace
{
    // What an interruption clears up. Once it holds the lock it never lets go: the process ends.
    struct Pending
    {
        std::mutex lock;
        std::vector<juce::File> files, folders;
        // One output is assumed until expectOutputs gives another number.
        int written = 0, expected = 1;
    };

    Pending& pending()
    {
        static auto& instance = *new Pending();   // never destroyed: a signal may come during exit
        return instance;
    }
}

void Interruption::clearUpAndExit (int status)
{
    auto& state = pending();
    state.lock.lock();

    // Files go first, since a folder can be removed only once it is empty.
    for (const auto& file : state.files)
        file.deleteFile();
    for (const auto& folder : state.folders)
        folder.deleteFile();   // only when empty

    const auto outcome = state.written == 0 ? juce::String ("nothing written")
                                            : juce::String (state.written) + " of " + juce::String (state.expected)
                                                  + " files written in full, nothing else";
    // A progress line may be showing on the terminal: the message takes its place.
    const auto message = (Platform::standardErrorIsTerminal() ? "\r\033[K" : "") + juce::String ("zunbel: interrupted; ")
                       + outcome + "\n";
    Platform::writeToStandardError (message.toRawUTF8());
    Platform::endNow (status);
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
    const std::lock_guard<std::mutex> hold (pending().lock);
    // Listing and creation share one hold of the lock, so an interruption comes before both or
    // after both.
    pending().files.push_back (file);
    create();
}

PendingFile::~PendingFile()
{
    const std::lock_guard<std::mutex> hold (pending().lock);
    if (! moved)
        file.deleteFile();

    auto& files = pending().files;
    // Takes out a single entry, the one the constructor added.
    files.erase (std::find (files.begin(), files.end(), file));
}

bool PendingFile::moveIntoPlace (const std::function<bool()>& move)
{
    const std::lock_guard<std::mutex> hold (pending().lock);
    // After a failed move the flag stays false: the destructor deletes the temporary file and the
    // count does not rise.
    moved = move();
    if (moved)
        ++pending().written;
    return moved;
}
