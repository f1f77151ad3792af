#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Runs a program to its end and says how it ended: with an exit code, killed by a signal, or
// still running when its time was up (then it is killed, with everything it started). The
// framework's ChildProcess cannot serve tests here: it reports a child killed by a signal as
// exit code 0.
namespace child_run
{
    // Which of the program's streams are caught. Caught streams make one text in the order the
    // program wrote them; a stream not caught goes to this process's own (a sanitizer's report
    // then still reaches the test log). Standard input is always empty.
    enum class Capture
    {
        standardOutput = 1,
        standardError = 2,
        both = 3
    };

    enum class Ending
    {
        notStarted,
        exited,
        signalled,
        timedOut
    };

    struct Result
    {
        std::string program;       // the command's first word
        Ending ending = Ending::notStarted;
        int exitCode = -1;         // when it exited
        int signal = 0;            // when a signal killed it
        int timeoutSeconds = 0;
        std::string startError;    // why it did not start
        std::string output;        // the caught streams
        std::string stacks;        // its threads' stacks when its time was up, if asked for

        bool exitedWith (int code) const { return ending == Ending::exited && exitCode == code; }

        // "zunbel exited with code 3", "zunbel was killed by signal SIGSEGV (Segmentation fault)",
        // "zunbel did not finish within 60 s", "zunbel did not start: No such file or directory".
        std::string describe() const;
    };

    // Whether a program still running when its time is up has its threads' stacks taken (by gdb)
    // before it is killed, to tell where it waited.
    enum class StacksOnTimeOut
    {
        no,
        yes
    };

    Result run (const std::vector<std::string>& command, Capture capture = Capture::both, int timeoutSeconds = 60,
                StacksOnTimeOut stacksOnTimeOut = StacksOnTimeOut::no);

    // "SIGSEGV (Segmentation fault)".
    std::string signalName (int signal);

    // Success only when the program exited by itself with that code; the failure names the
    // signal or the time-out and carries the output.
    ::testing::AssertionResult exitedWith (const Result& result, int expectedCode);

    // For a test that expects the program to end with a signal (and for nothing else).
    ::testing::AssertionResult killedBy (const Result& result, int expectedSignal);
}
