// A render stopped half-way by a signal, or by a write that fails (a full file system, a
// file-size limit), leaves no file behind: only outputs that were complete stay.

#include <gtest/gtest.h>

#include "RunningProcess.h"
#include "ToolTestSupport.h"

#include <csignal>

using namespace tool_testing;

namespace
{
    constexpr double rate = 48000.0;

    // Files directly in the folder whose names start with a dot, without looking into subfolders.
    // A folder that does not exist yet gives an empty list, so this can be polled before the tool
    // has made it.
    juce::Array<juce::File> hiddenFilesIn (const juce::File& folder)
    {
        juce::Array<juce::File> hidden;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
            if (file.getFileName().startsWithChar ('.'))
                hidden.add (file);
        return hidden;
    }

    // The render is under way: its hidden temporary file has taken this much audio.
    bool renderUnderWay (const juce::File& folder, juce::int64 bytes = 50000)
    {
        // Waiting for a size, not just for the file to exist, puts the signal in the middle of the
        // writing rather than at its start.
        for (const auto& file : hiddenFilesIn (folder))
            if (file.getSize() >= bytes)
                return true;
        return false;
    }

    // One signal and the exit code the tool must answer it with; each case becomes a test of its
    // own.
    struct SignalCase
    {
        // Also the test's name suffix, so it has to be unique and made of letters, digits or
        // underscores.
        const char* name;
        int signal;
        int exitCode;
    };

    // The codes follow the shell's convention of 128 plus the signal's number: SIGINT is 2, so
    // 130; SIGTERM is 15, so 143; SIGHUP is 1, so 129.
    const SignalCase signalCases[] = {
        { "Interrupt", SIGINT, 130 },
        { "Terminate", SIGTERM, 143 },
        { "HangUp", SIGHUP, 129 },
    };

    // GoogleTest finds this through the argument's namespace, so it must stay beside the type;
    // without it a failing case would be printed as raw bytes.
    void PrintTo (const SignalCase& c, std::ostream* os) { *os << c.name; }

    class ToolSignal : public ::testing::TestWithParam<SignalCase> {};

    // Long enough that a render in one-sample blocks is still going when the signal comes.
    const auto slowRender = juce::StringArray { "--block", "1" };
}

TEST_P (ToolSignal, ARenderStoppedHalfWayLeavesNothingBehind)
{
    const auto& c = GetParam();
    TempFolder temp;
    // Thirty seconds are 1,440,000 samples, and so as many blocks at a block size of one.
    writeAudio (temp["in.wav"], testSignal (30 * (int) rate, 8), rate);
    // Taken once the input is in place and before the tool starts, so a later difference is the
    // tool's doing.
    const auto before = temp.snapshot();

    auto arguments = juce::StringArray { "render", temp["in.wav"].getFullPathName(), temp["out.flac"].getFullPathName() };
    arguments.addArray (slowRender);
    RunningProcess tool (toolCommand (arguments));
    ASSERT_TRUE (tool.started());

    // Without this wait the signal could arrive before there is a partial file to clean up, and
    // the test would prove nothing.
    ASSERT_TRUE (waitUntil ([&] { return renderUnderWay (temp.folder); }, 30000)) << "the render never got going";
    tool.sendSignal (c.signal);
    const auto end = tool.wait();

    // Both parts matter: a process killed by the signal has not exited by itself, so this shows
    // that the tool handled the signal and chose its own code.
    EXPECT_TRUE (end.exited && end.exitCode == c.exitCode) << end.describe();
    EXPECT_EQ (end.output, "zunbel: interrupted; nothing written\n");
    EXPECT_TRUE (temp.snapshot() == before) << "a file was left behind or changed";
}

INSTANTIATE_TEST_SUITE_P (Tool, ToolSignal, ::testing::ValuesIn (signalCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Two workers go through eight equal files, and the signal comes when some are complete and at
// least one is half done, so keeping and removing are both put to the test.
TEST (ToolInterruption, ABatchStoppedHalfWayKeepsOnlyTheFilesWrittenInFull)
{
    TempFolder temp;
    const auto input = testSignal (3 * (int) rate, 6);
    const juce::StringArray names { "a.wav", "b.wav", "c.wav", "d.wav", "e.wav", "f.wav", "g.wav", "h.wav" };
    juce::StringArray arguments { "render" };
    for (const auto& name : names)
    {
        writeAudio (temp[name], input, rate);
        arguments.add (temp[name].getFullPathName());
    }
    arguments.addArray ({ "--out-dir", temp["out"].getFullPathName(), "-j", "2" });
    arguments.addArray (slowRender);

    RunningProcess tool (toolCommand (arguments));
    ASSERT_TRUE (tool.started());
    // Lists the folder anew at each call. Hidden files are left out because those are the
    // unfinished ones.
    const auto finishedOutputs = [&] { return temp["out"].findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false); };
    ASSERT_TRUE (waitUntil ([&] { return finishedOutputs().size() >= 2 && renderUnderWay (temp["out"]); }, 60000))
        << "the batch never got to its third file";
    tool.sendSignal (SIGINT);
    const auto end = tool.wait();

    // Counted after the process has ended: further files may have been completed between the wait
    // and the signal, so the number in the message is checked against the folder, not against a
    // fixed 2.
    const auto written = finishedOutputs();
    EXPECT_TRUE (end.exited && end.exitCode == 130) << end.describe();
    EXPECT_TRUE (end.output.endsWith ("zunbel: interrupted; " + juce::String (written.size()) + " of 8 files written in full, nothing else\n"))
        << end.output;
    // If all eight were there, the signal came too late to have interrupted anything.
    EXPECT_LT (written.size(), names.size());
    EXPECT_TRUE (hiddenFilesIn (temp["out"]).isEmpty()) << "a temporary file was left behind";

    // Every input holds the same audio, so one reference serves for all outputs. Its block size of
    // 1 matches the tool's --block 1.
    const auto expected = renderInProcess (input, rate, 1, {});
    for (const auto& file : written)
    {
        SCOPED_TRACE (file.getFileName());
        EXPECT_TRUE (sameSamples (readAudio (file), expected));
    }
}

// The output folder does not exist beforehand, so the tool creates it and has to take it away
// again when no file in it was completed.
TEST (ToolInterruption, ABatchStoppedBeforeAnyFileIsDoneRemovesTheFolderItMade)
{
    TempFolder temp;
    writeAudio (temp["long.wav"], testSignal (30 * (int) rate, 2), rate);
    const auto before = temp.snapshot();

    auto arguments = juce::StringArray { "render", temp["long.wav"].getFullPathName(), "--out-dir", temp["out"].getFullPathName() };
    arguments.addArray (slowRender);
    RunningProcess tool (toolCommand (arguments));
    ASSERT_TRUE (waitUntil ([&] { return renderUnderWay (temp["out"]); }, 30000)) << "the render never got going";
    tool.sendSignal (SIGTERM);
    const auto end = tool.wait();

    EXPECT_TRUE (end.exited && end.exitCode == 143) << end.describe();
    EXPECT_TRUE (end.output.endsWith ("zunbel: interrupted; nothing written\n")) << end.output;
    EXPECT_FALSE (temp["out"].exists());
    EXPECT_TRUE (temp.snapshot() == before);
}

namespace
{
    // An output file for the failing writes; its extension stands for the format to be tested.
    struct FullCase
    {
        const char* name;
        const char* output;
    };

    const FullCase fullCases[] = {
        { "Wav", "out.wav" },
        { "Flac", "out.flac" },
        { "Aiff", "out.aiff" },
    };

    void PrintTo (const FullCase& c, std::ostream* os) { *os << c.name; }

    class ToolWriteFailure : public ::testing::TestWithParam<FullCase> {};

    // Two seconds: far more than the 128 KiB the tool is allowed to write below.
    void writeInput (const TempFolder& temp)
    {
        writeAudio (temp["in.wav"], testSignal (2 * (int) rate, 4), rate);
    }

    // What both kinds of failed write have in common. The number of seconds reached varies, so
    // only the text around it is compared; reason is the system's own wording of the error.
    void expectFailedWrite (const ProcessEnd& end, const juce::String& reason)
    {
        EXPECT_TRUE (end.exited && end.exitCode == 4) << end.describe();
        EXPECT_TRUE (end.output.startsWith ("zunbel: writing the output failed after ")) << end.output;
        EXPECT_TRUE (end.output.endsWith (" s of audio (" + reason + "); nothing was kept\n")) << end.output;
    }
}

TEST_P (ToolWriteFailure, AFileSizeLimitStopsTheRenderAndLeavesNoFile)
{
    // The limit as a user's shell sets it: the signal it raises keeps its default action, so
    // the tool has to deal with it.
    TempFolder temp;
    writeInput (temp);
    const auto before = temp.snapshot();

    // The first argument after the script becomes $0, here the tool, and the rest become "$@". The
    // limit counts blocks of 512 bytes: 256 * 512 = 131072 bytes, or 128 KiB. With exec the tool
    // takes the shell's place, so its way of ending is seen directly.
    RunningProcess shell ({ "/bin/sh", "-c", "ulimit -f 256; exec \"$0\" \"$@\"", ZUNBEL_TOOL, "render",
                            temp["in.wav"].getFullPathName(), temp[GetParam().output].getFullPathName() });
    expectFailedWrite (shell.wait(), "File too large");
    EXPECT_TRUE (temp.snapshot() == before) << "a partial file was left behind";
}

TEST_P (ToolWriteFailure, AFullFileSystemStopsTheRenderAndLeavesNoFile)
{
    // A 128 KiB file system of its own, mounted in a mount namespace of the test's own so it
    // goes away with the shell; what is left on it is listed before it goes.
    TempFolder temp;
    writeInput (temp);
    // The mount point has to exist before the script mounts over it.
    temp["small"].createDirectory();

    // $1 is the mount point, $2 the input and $3 the output's name. The tool's status is saved at
    // once, as ls would overwrite it, and ls -A shows hidden files too. Code 77 is kept for a
    // mount that failed.
    const auto script = "mount -t tmpfs -o size=128k zunbel-test \"$1\" || exit 77\n"
                        "\"$0\" render \"$2\" \"$1/$3\"\n"
                        "status=$?\n"
                        "ls -A \"$1\"\n"
                        "exit $status\n";
    // Mapping the user to root inside a new user namespace is what permits the mount without real
    // root rights.
    RunningProcess shell ({ "unshare", "--map-root-user", "--mount", "/bin/sh", "-c", script, ZUNBEL_TOOL,
                            temp["small"].getFullPathName(), temp["in.wav"].getFullPathName(), GetParam().output });
    const auto end = shell.wait();
    if (end.exited && end.exitCode == 77)
        GTEST_SKIP() << "no small file system could be mounted here: " << end.output;

    // A name listed by ls would come after the tool's message, and the check of how the output
    // ends would then fail.
    expectFailedWrite (end, "No space left on device");   // and ls found nothing to list
}

INSTANTIATE_TEST_SUITE_P (Tool, ToolWriteFailure, ::testing::ValuesIn (fullCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });
