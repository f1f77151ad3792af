// What zunbel says about itself: its version, and a manual page that keeps up with its help.

#include <gtest/gtest.h>

#include "ToolTestSupport.h"

#include <algorithm>

using namespace tool_testing;

TEST (ToolHelp, VersionNamesTheRelease)
{
    const auto run = runTool ({ "--version" });
    EXPECT_EQ (run.exitCode, 0) << run.output;
    EXPECT_EQ (run.output, "zunbel " JucePlugin_VersionString " (Kestrune Zunbel)\n");
}

TEST (ToolHelp, ManualPageDescribesEveryCommandAndOptionOfTheHelp)
{
    const auto help = runTool ({ "--help" });
    ASSERT_EQ (help.exitCode, 0) << help.output;

    // The page as its words read: roff's escaped hyphens made plain, font macros and quotes dropped.
    const auto page = juce::File (ZUNBEL_MANUAL_PAGE).loadFileAsString().replace ("\\-", "-");
    juce::StringArray entries;   // the first line of every tagged paragraph
    const auto lines = juce::StringArray::fromLines (page);
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i - 1] == ".TP")
            entries.add (lines[i].fromFirstOccurrenceOf (" ", false, false).removeCharacters ("\"").trim());

    for (const auto& line : juce::StringArray::fromLines (help.output))
    {
        // Commands are the lines indented by two spaces; their first word (two for "preset").
        if (line.startsWith ("  ") && ! line.startsWith ("   "))
        {
            auto words = juce::StringArray::fromTokens (line.trim(), " ,", "");
            const auto command = words[0] == "preset" ? words[0] + " " + words[1] : words[0];
            EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [&] (auto& e) { return e.startsWith (command); }))
                << "the manual page has no paragraph for " << command;
        }

        for (const auto& word : juce::StringArray::fromTokens (line, " [],", ""))
            if (word.startsWith ("--"))
                EXPECT_TRUE (page.contains (word)) << "the manual page does not mention " << word;
    }
}

// The demo file's check, as the README and the manual page show it, is what the tool prints.
TEST (ToolHelp, DocumentedCheckOfTheDemoFileIsWhatTheToolPrints)
{
    TempFolder temp;
    ASSERT_EQ (runTool ({ "demo", "--dir", temp.folder.getFullPathName() }).exitCode, 0);
    const auto run = runTool ({ "check", temp["demo-input.wav"].getFullPathName() }, juce::ChildProcess::wantStdOut);
    EXPECT_EQ (run.exitCode, 5) << run.output;
    const auto printed = juce::StringArray::fromLines (run.output.trim());

    // The lines after the shell prompt, up to the block's end, without the block's indent.
    const auto shown = [] (const juce::String& document, const juce::String& prompt, const juce::String& end)
    {
        const auto lines = juce::StringArray::fromLines (document);
        juce::StringArray block;
        const auto start = lines.indexOf (prompt, false, 0);
        const auto indent = start < 0 ? 0 : lines[start].indexOf ("$");
        for (int i = start + 1; start >= 0 && i < lines.size() && lines[i].trim() != end; ++i)
            block.add (lines[i].substring (indent));
        return block;
    };

    const auto readme = juce::File (ZUNBEL_README).loadFileAsString();
    const auto readmeLines = juce::StringArray::fromLines (readme);
    const auto promptLine = readmeLines[readmeLines.indexOf ("  $ zunbel check demo-input.wav")];
    EXPECT_EQ (shown (readme, promptLine, "```"), printed);

    const auto page = juce::File (ZUNBEL_MANUAL_PAGE).loadFileAsString().replace ("\\-", "-")
                          .replace ("\\(en", juce::String::fromUTF8 ("\xe2\x80\x93"));
    EXPECT_EQ (shown (page, "$ zunbel check demo-input.wav", ".ft"), printed);
}
