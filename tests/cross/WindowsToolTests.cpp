// zunbel.exe as installed by the Windows installer, run under Wine, against the Linux tool: the
// same files in, the same bytes out, the same errors and exit codes, and an interruption that
// leaves nothing behind. Run by the Windows build's tests after the installer's, with
//   ZUNBEL_WINE             the wine program
//   ZUNBEL_WINE_PREFIX      the prefix the installer installed into
//   ZUNBEL_WINDOWS_TOOL     zunbel.exe there, as Windows names it (C:\Program Files\...)

#include <gtest/gtest.h>

#include "ChildRun.h"
#include "RunningProcess.h"
#include "ToolTestSupport.h"

#include <csignal>

using namespace tool_testing;

namespace
{
    constexpr double rate = 44100.0;

    juce::String setting (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // Wine shows the machine's root folder as drive Z:.
    juce::String windowsPath (const juce::File& file)
    {
        return "Z:" + file.getFullPathName().replaceCharacter ('/', '\\');
    }

    std::vector<std::string> underWine (const juce::StringArray& program)
    {
        juce::StringArray command { "env", "WINEPREFIX=" + setting ("ZUNBEL_WINE_PREFIX"), "WINEDEBUG=-all",
                                    "WINEDLLOVERRIDES=mscoree,mshtml=", "LANG=C.UTF-8", setting ("ZUNBEL_WINE") };
        command.addArray (program);
        return commandLine (command);
    }

    struct Run
    {
        int exitCode = -1;
        juce::String output;   // standard output and error, with Linux line ends
    };

    Run finished (const child_run::Result& result)
    {
        EXPECT_EQ (result.ending, child_run::Ending::exited) << result.describe() << "\n" << result.output;
        return { result.exitCode, juce::String::fromUTF8 (result.output.data(), (int) result.output.size())
                                      .replace ("\r\n", "\n") };
    }

    Run runWindowsTool (const juce::StringArray& arguments)
    {
        juce::StringArray program { setting ("ZUNBEL_WINDOWS_TOOL") };
        program.addArray (arguments);
        return finished (child_run::run (underWine (program), child_run::Capture::both, 120));
    }

    Run runLinuxTool (const juce::StringArray& arguments)
    {
        const auto run = runTool (arguments);
        return { run.exitCode, run.output };
    }

    std::string bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    ::testing::AssertionResult sameBytes (const juce::File& linux, const juce::File& windows)
    {
        if (! linux.existsAsFile())
            return ::testing::AssertionFailure() << "the Linux tool wrote no " << linux.getFullPathName();
        if (! windows.existsAsFile())
            return ::testing::AssertionFailure() << "zunbel.exe wrote no " << windows.getFullPathName();
        if (bytesOf (linux) != bytesOf (windows))
            return ::testing::AssertionFailure() << windows.getFileName() << " differs from the Linux tool's ("
                                                 << windows.getSize() << " and " << linux.getSize() << " bytes)";
        return ::testing::AssertionSuccess();
    }

    class WindowsTool : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            for (const auto* name : { "ZUNBEL_WINE", "ZUNBEL_WINE_PREFIX", "ZUNBEL_WINDOWS_TOOL" })
                ASSERT_TRUE (setting (name).isNotEmpty()) << name << " is not set";
            endWineSession();
        }

        // Each test has a virtual display of its own, which ends with it: the prefix's Wine session
        // (its server and desktop process) must start afresh on the test's display, not live on
        // tied to a display that is gone, where making a window would wait for ever.
        void TearDown() override { endWineSession(); }

        static void endWineSession()
        {
            child_run::run (commandLine ({ "env", "WINEPREFIX=" + setting ("ZUNBEL_WINE_PREFIX"), "wineserver", "-k" }));
            child_run::run (commandLine ({ "env", "WINEPREFIX=" + setting ("ZUNBEL_WINE_PREFIX"), "wineserver", "-w" }));
        }

        TempFolder temp;
    };

    struct RenderCase
    {
        const char* input;
        const char* output;
        juce::StringArray options;
    };

    // Every input format, every output format, every parameter, and automation.
    const RenderCase renderCases[] = {
        { "in.wav", "out.wav", { "--set", "gain=-6", "--set", "width=150" } },
        { "in.aiff", "out.aiff", { "--set", "pan=-30", "--set", "invertL=on", "--block", "100" } },
        { "in.flac", "out.flac", { "--set", "bassMono=on", "--set", "bassHz=120", "--set", "dc=on" } },
        { "in.ogg", "out.wav", { "--set", "mono=on", "--automate", "gain=-12@0.5" } },
        { "in.mp3", "out.flac", { "--set", "swap=on", "--automate", "width=0@0.25", "--automate", "pan=50@0.75" } },
        { "in.wav", "out.aiff", { "--set", "invertR=on", "--automate", "dc=on@0.3", "--automate", "bassMono=on@0.6" } },
    };
}

TEST_F (WindowsTool, RendersEveryFormatAndSettingAsTheLinuxToolDoes)
{
    for (const auto* name : { "in.wav", "in.aiff", "in.flac", "in.ogg", "in.mp3" })
        writeAudio (temp[name], testSignal ((int) rate, 3), rate);

    for (const auto& c : renderCases)
    {
        SCOPED_TRACE (juce::String (c.input) + " -> " + c.output + " " + c.options.joinIntoString (" "));
        auto linuxArguments = juce::StringArray { "render", temp[c.input].getFullPathName(),
                                                  temp.folder.getChildFile ("linux").getChildFile (c.output).getFullPathName() };
        temp["linux"].createDirectory();
        temp["windows"].createDirectory();
        auto windowsArguments = juce::StringArray { "render", windowsPath (temp[c.input]),
                                                    windowsPath (temp["windows"].getChildFile (c.output)) };
        linuxArguments.addArray (c.options);
        windowsArguments.addArray (c.options);

        EXPECT_EQ (runLinuxTool (linuxArguments).exitCode, 0);
        const auto windows = runWindowsTool (windowsArguments);
        EXPECT_EQ (windows.exitCode, 0) << windows.output;
        EXPECT_TRUE (sameBytes (temp["linux"].getChildFile (c.output), temp["windows"].getChildFile (c.output)));
        temp["linux"].getChildFile (c.output).deleteFile();
        temp["windows"].getChildFile (c.output).deleteFile();
    }
}

TEST_F (WindowsTool, RendersABatchTwoAtATimeAsTheLinuxToolDoes)
{
    const juce::StringArray inputs { "a.wav", "b.flac", "c.ogg", "d.aiff" };
    juce::StringArray linuxArguments { "render" }, windowsArguments { "render" };
    for (int i = 0; i < inputs.size(); ++i)
    {
        writeAudio (temp[inputs[i]], testSignal ((int) rate / 2, (unsigned) (10 + i)), rate);
        linuxArguments.add (temp[inputs[i]].getFullPathName());
        windowsArguments.add (windowsPath (temp[inputs[i]]));
    }
    const juce::StringArray options { "-j", "2", "--set", "gain=3", "--set", "width=80", "--automate", "pan=-40@0.2" };
    linuxArguments.addArray ({ "--out-dir", temp["linux"].getFullPathName() });
    linuxArguments.addArray (options);
    windowsArguments.addArray ({ "--out-dir", windowsPath (temp["windows"]) });
    windowsArguments.addArray (options);

    EXPECT_EQ (runLinuxTool (linuxArguments).exitCode, 0);
    const auto windows = runWindowsTool (windowsArguments);
    EXPECT_EQ (windows.exitCode, 0) << windows.output;

    const auto written = temp["linux"].findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (written.size(), inputs.size());
    EXPECT_EQ (temp["windows"].findChildFiles (juce::File::findFiles, false).size(), written.size());
    for (const auto& file : written)
        EXPECT_TRUE (sameBytes (file, temp["windows"].getChildFile (file.getFileName())));
}

TEST_F (WindowsTool, TakesPathsWithSpacesOtherScriptsDriveLettersAndBackslashes)
{
    // Names outside the system's code page, with spaces, a drive letter, and backslashes or
    // forward slashes: both name the same file.
    const auto folder = temp["Mix Ünïcødé 混音 take"];
    folder.createDirectory();
    writeAudio (folder.getChildFile ("vocal ø 1.wav"), testSignal ((int) rate / 2, 5), rate);
    const juce::StringArray options { "--set", "gain=-3" };

    EXPECT_EQ (runLinuxTool (juce::StringArray { "render", folder.getChildFile ("vocal ø 1.wav").getFullPathName(),
                                                 temp["reference.wav"].getFullPathName(), "--set", "gain=-3" }).exitCode, 0);

    const juce::StringArray outputs { windowsPath (folder.getChildFile ("out ø.wav")),
                                      windowsPath (folder.getChildFile ("out ø.wav")).replaceCharacter ('\\', '/') };
    for (const auto& output : outputs)
    {
        SCOPED_TRACE (output);
        auto arguments = juce::StringArray { "render", windowsPath (folder.getChildFile ("vocal ø 1.wav")), output, "--force" };
        arguments.addArray (options);
        const auto windows = runWindowsTool (arguments);
        EXPECT_EQ (windows.exitCode, 0) << windows.output;
        EXPECT_TRUE (windows.output.contains ("vocal ø 1.wav -> out ø.wav")) << windows.output;
        EXPECT_TRUE (sameBytes (temp["reference.wav"], folder.getChildFile ("out ø.wav")));
    }
}

TEST_F (WindowsTool, FindsTheInstalledModuleAndShowsWhatTheLinuxToolShows)
{
    const auto linux = runLinuxTool ({ "info" });
    const auto windows = runWindowsTool ({ "info" });
    ASSERT_EQ (windows.exitCode, 0) << windows.output;

    juce::StringArray linuxLines, windowsLines;
    linuxLines.addLines (linux.output);
    windowsLines.addLines (windows.output);
    ASSERT_EQ (windowsLines.size(), linuxLines.size()) << windows.output;
    for (int i = 0; i < linuxLines.size(); ++i)
    {
        if (linuxLines[i].trim().startsWith ("format"))
            EXPECT_EQ (windowsLines[i].trim(), "format       VST3, C:\\Program Files\\Common Files\\VST3\\Kestrune Zunbel.vst3");
        else
            EXPECT_EQ (windowsLines[i], linuxLines[i]);
    }

    EXPECT_EQ (runWindowsTool ({ "--version" }).output, runLinuxTool ({ "--version" }).output);
}

TEST_F (WindowsTool, ChecksAndMendsAFileAsTheLinuxToolDoes)
{
    // The right channel the left turned over, with an offset: findings that have fixes, mended
    // into 32-bit float; and a 16-bit file one side of which is 6 dB down, its mend dithered.
    auto audio = testSignal ((int) rate * 3, 9);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (1, i, 0.1f - audio.getSample (0, i));
    writeAudio (temp["faulty.wav"], audio, rate);
    auto tilted = testSignal ((int) rate * 3, 10);
    tilted.applyGain (0, 0, tilted.getNumSamples(), 0.5f);
    writeAudio (temp["tilted-16.wav"], tilted, rate, 16);

    // Every measurement and finding the same, the file's own name aside.
    const auto withoutFile = [] (const juce::String& line)
    {
        auto parsed = juce::JSON::parse (line);
        if (auto* object = parsed.getDynamicObject())
            object->removeProperty ("file");
        return juce::JSON::toString (parsed, true);
    };
    for (const auto* name : { "faulty.wav", "tilted-16.wav" })
    {
        SCOPED_TRACE (name);
        const auto linux = runLinuxTool ({ "check", "--json", temp[name].getFullPathName() });
        const auto windows = runWindowsTool ({ "check", "--json", windowsPath (temp[name]) });
        EXPECT_EQ (windows.exitCode, linux.exitCode) << windows.output;
        EXPECT_EQ (withoutFile (windows.output.trim()), withoutFile (linux.output.trim()));

        const auto linuxMended = runLinuxTool ({ "check", "--fix", temp["linux"].getFullPathName(), temp[name].getFullPathName() });
        EXPECT_EQ (linuxMended.exitCode, linux.exitCode) << linuxMended.output;
        const auto mended = runWindowsTool ({ "check", "--fix", windowsPath (temp["windows"]), windowsPath (temp[name]) });
        EXPECT_EQ (mended.exitCode, linux.exitCode) << mended.output;
        EXPECT_TRUE (sameBytes (temp["linux"].getChildFile (name), temp["windows"].getChildFile (name)));
    }
    EXPECT_TRUE (runLinuxTool ({ "check", temp["faulty.wav"].getFullPathName() }).output.contains ("polarity-inverted"));
    EXPECT_TRUE (runLinuxTool ({ "check", temp["tilted-16.wav"].getFullPathName() }).output.contains ("one-sided-balance"));
}

TEST_F (WindowsTool, GivesTheLinuxToolsErrorsAndExitCodesAndWritesNothing)
{
    writeAudio (temp["in.wav"], testSignal ((int) rate / 4, 7), rate);
    juce::AudioBuffer<float> mono (1, (int) rate / 4);
    mono.clear();
    writeAudio (temp["mono.wav"], mono, rate);
    temp["existing.wav"].replaceWithText ("mine");
    temp["garbage.wav"].replaceWithText ("RIFF but not really a wave file");
    temp["garbage.vstpreset"].replaceWithText ("VST3 but not a preset");

    // Each refused the same way on both; file names are given as the platform writes them.
    const std::vector<juce::StringArray> cases {
        { "frobnicate" },
        { "render" },
        { "render", "@missing.wav", "@out.wav" },
        { "render", "@in.wav", "@out.mp3" },
        { "render", "@in.wav", "@out.wav", "--set", "gain=loud" },
        { "render", "@in.wav", "@out.wav", "--set", "nosuch=1" },
        { "render", "@in.wav", "@out.wav", "--automate", "gain=0@999" },
        { "render", "@in.wav", "@out.wav", "--block", "0" },
        { "render", "@mono.wav", "@out.wav" },
        { "render", "@in.wav", "@existing.wav" },
        { "render", "@garbage.wav", "@out.wav" },
        { "render", "@in.wav", "--out-dir", "@existing.wav" },
        { "preset", "show", "@garbage.vstpreset" },
        { "info", "--plugin", "@nowhere.vst3" },
    };

    const auto before = temp.snapshot();
    for (const auto& words : cases)
    {
        SCOPED_TRACE (words.joinIntoString (" "));
        juce::StringArray linuxArguments, windowsArguments;
        for (const auto& word : words)
        {
            const auto isFile = word.startsWithChar ('@');
            linuxArguments.add (isFile ? temp[word.substring (1)].getFullPathName() : word);
            windowsArguments.add (isFile ? windowsPath (temp[word.substring (1)]) : word);
        }

        const auto linux = runLinuxTool (linuxArguments);
        const auto windows = runWindowsTool (windowsArguments);
        EXPECT_NE (linux.exitCode, 0);
        EXPECT_EQ (windows.exitCode, linux.exitCode);
        // The same message, once the Windows names of the files are written the Linux way.
        const auto windowsMessage = windows.output.replace (windowsPath (temp.folder), temp.folder.getFullPathName())
                                        .replaceCharacter ('\\', '/');
        EXPECT_EQ (windowsMessage, linux.output);
        EXPECT_TRUE (temp.snapshot() == before) << "a file was written or changed";
    }
}

TEST_F (WindowsTool, ARenderStoppedByCtrlCLeavesNothingBehind)
{
    writeAudio (temp["in.wav"], testSignal (30 * (int) rate, 8), rate);
    temp["out"].createDirectory();
    const auto before = temp.snapshot();

    // Wine hands a SIGINT to the program's console control handler as Ctrl+C (CTRL_C_EVENT), as
    // a console does when Ctrl+C is typed.
    juce::StringArray command;
    for (const auto& word : underWine ({ setting ("ZUNBEL_WINDOWS_TOOL"), "render", windowsPath (temp["in.wav"]),
                                         windowsPath (temp["out"].getChildFile ("out.flac")), "--block", "1" }))
        command.add (word);
    RunningProcess tool (command);
    ASSERT_TRUE (tool.started());
    const auto renderUnderWay = [&]
    {
        for (const auto& file : temp["out"].findChildFiles (juce::File::findFiles, false))
            if (file.getSize() >= 50000)
                return true;
        return false;
    };
    ASSERT_TRUE (waitUntil (renderUnderWay, 60000)) << "the render never got going";
    tool.sendSignal (SIGINT);
    const auto end = tool.wait();

    EXPECT_TRUE (end.exited && end.exitCode == 130) << end.describe();
    EXPECT_EQ (end.output.replace ("\r\n", "\n"), "zunbel: interrupted; nothing written\n");
    // The tool deletes the file it was writing while its own handle is still open (Windows marks
    // it for deletion); the system removes it as the process's handles close. Under Wine that last
    // step belongs to the wine server and may come just after the process is seen to end.
    EXPECT_TRUE (waitUntil ([&] { return temp.snapshot() == before; }, 10000)) << "a file was left behind or changed";
}
