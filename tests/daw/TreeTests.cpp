// Ardour 8 runs in a Debian 13 tree (in-tree.sh): however a run there ends, it leaves no mount, no
// process and no file behind, and a hung Ardour there still shows where its threads wait.

#include <gtest/gtest.h>

#include "ArdourHost.h"
#include "ArdourSandbox.h"
#include "ChildRun.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <thread>

using namespace daw_testing;

namespace
{
    const juce::File inTree { ZUNBEL_IN_TREE };
    const juce::File hangScript { ZUNBEL_DAW_DIR "/lua/hang.lua" };

    // Read to its end: files under /proc report no size.
    juce::String readProcFile (const juce::File& file)
    {
        std::ifstream stream (file.getFullPathName().toStdString(), std::ios::binary);
        std::string text ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
        std::replace (text.begin(), text.end(), '\0', ' ');
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // Processes whose command line or environment name the marker: "pid: command line".
    juce::StringArray processesNaming (const juce::String& marker)
    {
        juce::StringArray found;
        for (const auto& entry : juce::File ("/proc").findChildFiles (juce::File::findDirectories, false))
            if (entry.getFileName().containsOnly ("0123456789") && entry.getFileName() != juce::String (getpid()))
                if (const auto command = readProcFile (entry.getChildFile ("cmdline"));
                    command.contains (marker) || readProcFile (entry.getChildFile ("environ")).contains (marker))
                    found.add (entry.getFileName() + ": " + command);
        return found;
    }

    // What a run in the tree left: processes naming the marker (waited for a while, as a killed
    // process takes a moment to go), mounts of the tree in this process's view, files in the tree
    // newer than the tree itself or in its scratch folder.
    juce::String leftovers (const juce::String& marker)
    {
        const juce::File tree (ardourUnderTest().tree);
        juce::StringArray left;
        for (int wait = 0; wait < 100 && ! processesNaming (marker).isEmpty(); ++wait)
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        for (const auto& process : processesNaming (marker))
        {
            left.add ("process " + process);
            kill (process.getIntValue(), SIGKILL);   // the failure is told; the machine is not left so
        }

        for (const auto& line : juce::StringArray::fromLines (readProcFile (juce::File ("/proc/self/mountinfo"))))
            if (line.contains (tree.getFullPathName()))
                left.add ("mount " + line);

        const auto stamp = tree.getChildFile (".zunbel-tree").getLastModificationTime();
        for (const auto& file : tree.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                      juce::File::FollowSymlinks::no))
            if ((! file.isSymbolicLink() && file.getLastModificationTime() > stamp)
                || file.getParentDirectory() == tree.getChildFile ("mnt"))
                left.add ("file " + file.getFullPathName());
        return left.joinIntoString ("\n");
    }

    // Ardour 8's Lua tool, started in the tree with the hanging script, by a shell that then kills
    // itself: the way a test program killed mid-way leaves its Ardour run.
    child_run::Result startHangingArdourAndDie (const juce::String& marker)
    {
        const auto command = "bash '" + inTree.getFullPathName() + "' '" + ardourUnderTest().tree + "' '"
                           + hangScript.getParentDirectory().getFullPathName() + "' -- "
                           + ardourUnderTest().lua + " '" + hangScript.getFullPathName() + "' '" + marker + "' & "
                           + "sleep 10; kill -KILL $$";
        return child_run::run ({ "bash", "-c", command.toStdString() }, child_run::Capture::both, 60);
    }

    class ArdourTree : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (ardourUnderTest().tree.isEmpty())
                GTEST_SKIP() << ardourUnderTest().name << " runs on this machine, not in a tree";
        }
    };
}

TEST_F (ArdourTree, AHungArdourShowsItsStacksAtTheTimeOutAndLeavesNothingBehind)
{
    ArdourSandbox ardour;
    const auto marker = ardour.file ("hung").getFullPathName();
    const auto run = ardour.lua ("hang.lua", { marker }, 20);

    EXPECT_TRUE (run.timedOut) << run.output;
    EXPECT_TRUE (run.output.contains ("zunbel-daw: hanging")) << run.output;
    // The stacks of Ardour's threads, its functions named from its program and libraries in the
    // tree: the Lua tool's main thread sleeping inside the script.
    EXPECT_TRUE (run.output.contains ("(stacks at the time-out:)") && run.output.contains ("LuaState::do_file")
                 && run.output.contains ("g_usleep"))
        << run.output;
    EXPECT_EQ (leftovers (marker), "");
}

TEST_F (ArdourTree, ARunWhoseStarterIsKilledMidWayLeavesNothingBehind)
{
    const tool_testing::TempFolder temp;
    const auto marker = temp["killed"].getFullPathName();
    const auto run = startHangingArdourAndDie (marker);

    EXPECT_TRUE (child_run::killedBy (run, SIGKILL));
    EXPECT_TRUE (juce::String (run.output).contains ("zunbel-daw: hanging")) << run.output;
    EXPECT_EQ (leftovers (marker), "");
}
