#include "platform/Platform.h"

#include <cstring>

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <io.h>

juce::StringArray Platform::commandLineWords (int, char*[])
{
    // The narrow argv holds the command line in the system's code page, which loses every
    // character outside it; the wide one holds what was typed.
    juce::StringArray words;
    int count = 0;
    if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
    {
        for (int i = 1; i < count; ++i)
            words.add (juce::String (wide[i]));
        LocalFree (wide);
    }
    return words;
}

void Platform::prepareConsole()
{
    SetConsoleOutputCP (CP_UTF8);

    // Windows 10 and later draw the progress line's escape codes once asked to.
    const auto error = GetStdHandle (STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode (error, &mode))
        SetConsoleMode (error, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

bool Platform::standardErrorIsTerminal()
{
    return _isatty (_fileno (stderr)) != 0;
}

void Platform::writeToStandardError (const char* text)
{
    DWORD written = 0;
    WriteFile (GetStdHandle (STD_ERROR_HANDLE), text, (DWORD) std::strlen (text), &written, nullptr);
}

void Platform::endNow (int status)
{
    // Like _exit: no destructor, no DLL's detach code; the system closes every handle.
    TerminateProcess (GetCurrentProcess(), (UINT) status);
    for (;;) Sleep (INFINITE);
}

namespace
{
    juce::File knownFolder (REFKNOWNFOLDERID id)
    {
        juce::File folder;
        PWSTR path = nullptr;
        if (SUCCEEDED (SHGetKnownFolderPath (id, 0, nullptr, &path)))
            folder = juce::File (juce::String (path));
        CoTaskMemFree (path);
        return folder;
    }
}

juce::Array<juce::File> Platform::bundlePlaces()
{
    // The folders every Windows VST3 host searches: for all users (where the installer puts the
    // bundle), then the user's own.
    const auto name = juce::String ("Kestrune Zunbel.vst3");
    juce::Array<juce::File> places;
    for (const auto* id : { &FOLDERID_ProgramFilesCommon, &FOLDERID_UserProgramFilesCommon })
    {
        const auto folder = knownFolder (*id);
        if (folder != juce::File())
            places.add (folder.getChildFile ("VST3").getChildFile (name));
    }
    return places;
}
