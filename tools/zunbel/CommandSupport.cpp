/*
 * Turns path arguments into files, relative to the working directory, and loads the plug-in from
 * --plugin or the default bundle.
 */
#include "Commands.h"

juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

HostedPlugin loadPlugin (const CommandLine& line, double sampleRate, int blockSize)
{
    const auto path = line.lastValueOf ("--plugin");
    return HostedPlugin (path.isEmpty() ? HostedPlugin::defaultBundle() : fileFromArgument (path), sampleRate, blockSize);
}
