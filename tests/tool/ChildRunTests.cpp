// The runner the tests start programs with: every way a program can end is told apart.

#include "ChildRun.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
    // Starts small shell commands through child_run::run and checks what comes back: how the
    // program ended, its exit code or signal, the sentence describing that, the captured output
    // and the stacks. A table of endings feeds one parameterised test, which compares the result
    // field by field and then puts the same result through exitedWith. The plain tests after it
    // cover output order, the choice of streams, killedBy and the stacks taken at a time-out. No
    // state is shared between them.
    struct EndingCase
    {
        const char* name;
        std::vector<std::string> command;
        int timeoutSeconds;
        child_run::Ending ending;
        int exitCode;
        int signal;
        const char* description;
    };

    // An exitCode of -1 stands for "no exit code", and signal stays 0 unless the program died of
    // one by itself, so a time-out has neither. $$ is the shell's own process ID, so the signal
    // hits the very program that was started.
    const EndingCase endingCases[] = {
        { "ExitsCleanly", { "/bin/sh", "-c", "exit 0" }, 60, child_run::Ending::exited, 0, 0, "sh exited with code 0" },
        { "ExitsWithACode", { "/bin/sh", "-c", "exit 3" }, 60, child_run::Ending::exited, 3, 0, "sh exited with code 3" },
        { "Crashes", { "/bin/sh", "-c", "kill -SEGV $$" }, 60, child_run::Ending::signalled, -1, SIGSEGV,
          "sh was killed by signal SIGSEGV (Segmentation fault)" },
        { "Aborts", { "/bin/sh", "-c", "kill -ABRT $$" }, 60, child_run::Ending::signalled, -1, SIGABRT,
          "sh was killed by signal SIGABRT (Aborted)" },
        { "Hangs", { "/bin/sh", "-c", "sleep 300" }, 1, child_run::Ending::timedOut, -1, 0, "sh did not finish within 1 s" },
        { "IsNotThere", { "/nonexistent/zunbel" }, 60, child_run::Ending::notStarted, -1, 0,
          "zunbel did not start: No such file or directory" },
    };

    class ChildRunEnding : public ::testing::TestWithParam<EndingCase> {};
}

TEST_P (ChildRunEnding, IsToldApartFromTheOthers)
{
    const auto& c = GetParam();
    const auto result = child_run::run (c.command, child_run::Capture::both, c.timeoutSeconds);
    EXPECT_EQ (result.ending, c.ending) << result.describe();
    EXPECT_EQ (result.exitCode, c.exitCode) << result.describe();
    EXPECT_EQ (result.signal, c.signal) << result.describe();
    EXPECT_EQ (result.describe(), c.description);

    // Only a clean exit passes as one, and a failure says how the program ended instead.
    const auto clean = child_run::exitedWith (result, 0);
    // An exit with another code must fail here too: "exit 3" ends as exited, yet is not clean.
    EXPECT_EQ ((bool) clean, c.ending == child_run::Ending::exited && c.exitCode == 0);
    if (! clean)
        EXPECT_NE (std::string (clean.message()).find (c.description), std::string::npos) << clean.message();
}

INSTANTIATE_TEST_SUITE_P (ChildRun, ChildRunEnding, ::testing::ValuesIn (endingCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (ChildRun, ReadsLongOutputOfBothStreamsInTheOrderWritten)
{
    // More than a pipe holds on each stream, so a runner that read one stream to its end before
    // the other would wait for ever.
    const auto script = "head -c 300000 /dev/zero | tr '\\0' o; echo; echo middle >&2; head -c 300000 /dev/zero | tr '\\0' e >&2";
    const auto result = child_run::run ({ "/bin/sh", "-c", script });
    ASSERT_TRUE (child_run::exitedWith (result, 0));
    // 300000 + 8 + 300000 characters: "middle" with a newline on either side shows that standard
    // error landed between the two long runs.
    EXPECT_EQ (result.output, std::string (300000, 'o') + "\nmiddle\n" + std::string (300000, 'e'));
}

TEST (ChildRun, CatchesOnlyTheStreamsAskedFor)
{
    const auto script = "echo out; echo err >&2";
    EXPECT_EQ (child_run::run ({ "/bin/sh", "-c", script }, child_run::Capture::standardOutput).output, "out\n");
    EXPECT_EQ (child_run::run ({ "/bin/sh", "-c", script }, child_run::Capture::standardError).output, "err\n");
}

TEST (ChildRun, ExpectedSignalPassesOnlyForThatSignal)
{
    const auto crashed = child_run::run ({ "/bin/sh", "-c", "kill -SEGV $$" });
    EXPECT_TRUE (child_run::killedBy (crashed, SIGSEGV));
    EXPECT_FALSE (child_run::killedBy (crashed, SIGABRT));
    // 139 is 128 + 11, the code a shell gives when its child died of SIGSEGV. Here the program
    // exited by itself, so it must not pass as killed.
    EXPECT_FALSE (child_run::killedBy (child_run::run ({ "/bin/sh", "-c", "exit 139" }), SIGSEGV));
}

// The "true" after the sleep keeps the shell from replacing itself with sleep, so there is a
// parent left to be caught waiting.
TEST (ChildRun, AProgramStillRunningAtItsTimeCanLeaveItsStacks)
{
    // A shell waiting for its child: the stack shows the wait, and the program is still killed.
    const auto asked = child_run::run ({ "/bin/sh", "-c", "sleep 300; true" }, child_run::Capture::both, 1,
                                       child_run::StacksOnTimeOut::yes);
    EXPECT_EQ (asked.ending, child_run::Ending::timedOut) << asked.describe();
    EXPECT_NE (asked.stacks.find ("#0 "), std::string::npos) << asked.stacks;
    EXPECT_NE (asked.stacks.find ("wait"), std::string::npos) << asked.stacks;

    // Stacks come only when asked for; the same time-out without the last argument leaves them
    // empty.
    EXPECT_EQ (child_run::run ({ "/bin/sh", "-c", "sleep 300; true" }, child_run::Capture::both, 1).stacks, "");
}
