/*
 * The POSIX side of the platform layer, thin wrappers over system calls plus the list of places to
 * look for the bundle.
 */
#include "platform/Platform.h"

#include <cstring>

#include <unistd.h>

juce::StringArray Platform::commandLineWords (int argc, char* argv[])
{
    juce::StringArray words;
    for (int i = 1; i < argc; ++i)
        words.add (juce::CharPointer_UTF8 (argv[i]));
    return words;
}

void Platform::prepareConsole() {}

bool Platform::standardErrorIsTerminal()
{
    return isatty (STDERR_FILENO) != 0;
}

void Platform::writeToStandardError (const char* text)
{
    auto size = std::strlen (text);
    while (size > 0)
    {
        // A write may take only part of the text, so the loop carries on with the rest. On an
        // error or no progress it gives up, which keeps a broken terminal from holding up the
        // exit.
        const auto done = ::write (STDERR_FILENO, text, size);
        if (done <= 0)
            return;
        text += done;
        size -= (size_t) done;
    }
}

void Platform::endNow (int status)
{
    ::_exit (status);
}

juce::Array<juce::File> Platform::bundlePlaces()
{
    // The bundle of this build, else where an install put it, else the usual folders.
    const auto name = juce::String ("Kestrune Zunbel.vst3");
    // The order matters: HostedPlugin::defaultBundle takes the first of these that is a folder,
    // and names the first entry when none is.
    return { juce::File (ZUNBEL_BUILT_BUNDLE),
             juce::File (ZUNBEL_INSTALLED_BUNDLE_DIR).getChildFile (name),
             juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".vst3").getChildFile (name),
             juce::File ("/usr/local/lib/vst3").getChildFile (name),
             juce::File ("/usr/lib/vst3").getChildFile (name) };
}
