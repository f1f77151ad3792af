/*
 * Turns option text from a parsed command line into the files, numbers and plug-in the commands
 * work with; an unusable number ends the command through fail().
 */
#include "shared/Commands.h"
#include "shared/ToolError.h"

juce::File fileFromArgument (const juce::String& path)
{
    // getChildFile() gives an absolute path back as it is, so both forms work.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

HostedPlugin loadPlugin (const CommandLine& line, double sampleRate, int blockSize)
{
    const auto path = line.lastValueOf ("--plugin");
    return HostedPlugin (path.isEmpty() ? HostedPlugin::defaultBundle() : fileFromArgument (path), sampleRate, blockSize);
}

int parseWholeNumber (const juce::String& option, const juce::String& text, int largest, const juce::String& unit)
{
    const auto value = text.getLargeIntValue();
    // Compared while still 64 bits wide, so 4294967297 is refused rather than cut down to 1.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || value < 1 || value > largest)
        fail (ExitCode::usage, option + " needs a whole number of " + unit + " from 1 to " + juce::String (largest)
                                   + ", not '" + text + "'");
    return (int) value;
}

int jobsFrom (const CommandLine& line)
{
    // --jobs wins when both are given.
    const auto jobsText = line.lastValueOf ("--jobs", line.lastValueOf ("-j"));
    return jobsText.isEmpty() ? juce::SystemStats::getNumCpus() : parseWholeNumber ("-j", jobsText, 256, "jobs");
}
