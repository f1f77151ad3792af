/*
 * Sorts the words of a command into positional words, flags and pairs of option and value, in one
 * pass from left to right, with the caller's two lists deciding which option is which. The pairs
 * keep the order they were given in, and the lookups search them on demand, so an option may be
 * repeated.
 */
#include "shared/CommandLine.h"

#include "shared/ToolError.h"

CommandLine CommandLine::parse (const juce::StringArray& words, const juce::StringArray& valueOptions,
                                const juce::StringArray& flagOptions)
{
    CommandLine result;

    for (int i = 0; i < words.size(); ++i)
    {
        const auto& word = words[i];

        // A word with a single dash counts as an option only if the caller lists it as taking a
        // value, as with -j; otherwise it is positional.
        if (! word.startsWith ("--") && ! valueOptions.contains (word))
        {
            result.positional.add (word);
            continue;
        }

        if (flagOptions.contains (word))
        {
            result.flags.addIfNotAlreadyThere (word);
            continue;
        }

        if (! valueOptions.contains (word))
            fail (ExitCode::usage, "unknown option " + word);

        if (i + 1 >= words.size())
            fail (ExitCode::usage, word + " needs a value");

        // Takes the next word as it is, even one that starts with dashes, and steps over it so
        // that it is not parsed again.
        result.options.emplace_back (word, words[++i]);
    }

    return result;
}

bool CommandLine::has (const juce::String& flag) const
{
    return flags.contains (flag);
}

juce::StringArray CommandLine::valuesOf (const juce::String& option) const
{
    juce::StringArray values;
    for (const auto& [name, value] : options)
        if (name == option)
            values.add (value);
    return values;
}

juce::String CommandLine::lastValueOf (const juce::String& option, const juce::String& fallback) const
{
    const auto values = valuesOf (option);
    // The last one wins: "--block 256 --block 512" gives 512.
    return values.isEmpty() ? fallback : values[values.size() - 1];
}

void CommandLine::expectPositional (int count, const juce::String& usage) const
{
    if (positional.size() != count)
        fail (ExitCode::usage, "usage: " + usage);
}
