/*
 * Starts a command with posix_spawnp, collects its caught streams through one pipe and turns its
 * wait status into a Result. run() sets up the streams and the process group, then readUntilEnd()
 * alternates between checking on the child and draining the pipe until one of its end conditions
 * holds. On a time-out run() may call itself once to have gdb print the stacks, and then kills the
 * group. The other functions put a Result into words for test messages.
 */
#include "ChildRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace child_run
{
    namespace
    {
        using Clock = std::chrono::steady_clock;

        // How long output is still read after the program has ended, when something it started
        // keeps its streams open.
        constexpr auto afterEndGrace = std::chrono::seconds (2);

        std::string fileName (const std::string& path)
        {
            // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so "gdb" comes
            // back whole; "/usr/bin/gdb" gives "gdb".
            return path.substr (path.find_last_of ('/') + 1);
        }

        // Everything in the pipe until it is closed, the program has ended and the grace has
        // passed, or the deadline; whether the program ended (and how, in 'status') by then.
        bool readUntilEnd (pid_t pid, int pipe, Clock::time_point deadline, std::string& output, int& status)
        {
            bool ended = false;
            // A placeholder: adding the grace to it would overflow, so the test in the loop looks
            // at 'ended' first.
            auto endedAt = Clock::time_point::max();
            for (;;)
            {
                // WNOHANG returns at once while the child runs. Once reaped, its pid may be given
                // to another process, so it is not waited for again.
                if (! ended && waitpid (pid, &status, WNOHANG) == pid)
                {
                    ended = true;
                    endedAt = Clock::now();
                }
                const auto now = Clock::now();
                // With the pipe closed, the child's end stops the loop at once. With it still
                // open, a child that ended at 3 s is read until 5 s, or until the deadline if that
                // comes first.
                if ((ended && (pipe < 0 || now >= endedAt + afterEndGrace)) || now >= deadline)
                    break;

                if (pipe < 0)
                {
                    // The streams are closed but the child still runs: there is nothing to poll,
                    // and without the sleep this would spin.
                    std::this_thread::sleep_for (std::chrono::milliseconds (10));
                    continue;
                }

                pollfd readable { pipe, POLLIN, 0 };
                // Waits 50 ms at most, so the child's end and the deadline are noticed even when
                // no output comes. A hang-up wakes poll as well, and read then gives 0.
                if (poll (&readable, 1, 50) <= 0)
                    continue;
                char bytes[65536];
                const auto n = read (pipe, bytes, sizeof (bytes));
                if (n > 0)
                    output.append (bytes, (size_t) n);
                else if (n == 0 || errno != EINTR)
                {
                    // End of stream or a real error; after EINTR the pipe is kept and tried again.
                    // The -1 stops the close after the loop from closing it twice.
                    close (pipe);
                    pipe = -1;
                }
            }
            if (pipe >= 0)
                close (pipe);
            return ended;
        }

        // Ties both spawn objects to a scope, so that each return from run() after they are made
        // destroys them.
        struct SpawnSetup
        {
            posix_spawn_file_actions_t actions;
            posix_spawnattr_t attributes;

            SpawnSetup()
            {
                posix_spawn_file_actions_init (&actions);
                posix_spawnattr_init (&attributes);
                // Its own process group, so a time-out can end whatever it started as well.
                posix_spawnattr_setpgroup (&attributes, 0);
                posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
            }

            ~SpawnSetup()
            {
                posix_spawnattr_destroy (&attributes);
                posix_spawn_file_actions_destroy (&actions);
            }
        };
    }

    // The early returns leave 'ending' at notStarted and give the reason in startError.
    Result run (const std::vector<std::string>& command, Capture capture, int timeoutSeconds, StacksOnTimeOut stacksOnTimeOut)
    {
        Result result;
        result.timeoutSeconds = timeoutSeconds;
        if (command.empty())
        {
            result.startError = "no command";
            return result;
        }
        result.program = fileName (command.front());

        int pipeEnds[2];
        // O_CLOEXEC keeps the original ends out of the program. The copies made by dup2 do not
        // carry the flag, so the caught streams stay open there.
        if (pipe2 (pipeEnds, O_CLOEXEC) != 0)
        {
            result.startError = std::strerror (errno);
            return result;
        }

        SpawnSetup setup;
        posix_spawn_file_actions_addopen (&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        // Capture is used as bits: 'both' is 3, which contains 1 and 2, so both streams go to the
        // same write end and their order is kept.
        if ((int) capture & (int) Capture::standardOutput)
            posix_spawn_file_actions_adddup2 (&setup.actions, pipeEnds[1], STDOUT_FILENO);
        if ((int) capture & (int) Capture::standardError)
            posix_spawn_file_actions_adddup2 (&setup.actions, pipeEnds[1], STDERR_FILENO);

        // The pointers lead into the strings of 'command', which outlive the spawn call; the list
        // must end with a null.
        std::vector<char*> arguments;
        for (const auto& word : command)
            arguments.push_back (const_cast<char*> (word.c_str()));
        arguments.push_back (nullptr);

        pid_t pid = 0;
        // The error number is returned, not left in errno. A program name without a slash is
        // looked up in PATH.
        const int error = posix_spawnp (&pid, arguments[0], &setup.actions, &setup.attributes, arguments.data(), environ);
        // This process's write end must be closed before reading, or the pipe would never report
        // its end.
        close (pipeEnds[1]);
        if (error != 0)
        {
            close (pipeEnds[0]);
            result.startError = std::strerror (error);
            return result;
        }

        int status = 0;
        const auto deadline = Clock::now() + std::chrono::seconds (timeoutSeconds);
        // False only when the child was not reaped in time. One that ended while something else
        // held its pipe open is still judged by its status.
        if (! readUntilEnd (pid, pipeEnds[0], deadline, result.output, status))
        {
            if (stacksOnTimeOut == StacksOnTimeOut::yes)
            {
                // The program may have entered a root of its own (a Debian tree, through chroot):
                // its program and libraries are read as it sees them, through its root.
                const auto process = "/proc/" + std::to_string (pid);
                // The child is not reaped yet, so the pid still names it. The inner run asks for
                // no stacks, so it goes no deeper, but it can add about 120 s to the time-out.
                result.stacks = run ({ "gdb", "-batch", "-nx", "-iex", "set sysroot " + process + "/root",
                                       "-ex", "thread apply all bt 40", process + "/exe", "-p", std::to_string (pid) },
                                     Capture::both, 120).output;
            }
            // A negative pid means the process group, whose number is the child's pid because the
            // group was set to 0 at the spawn. The blocking waitpid then reaps the child, so no
            // zombie stays.
            kill (-pid, SIGKILL);
            waitpid (pid, &status, 0);
            result.ending = Ending::timedOut;
        }
        else if (WIFSIGNALED (status))
        {
            result.ending = Ending::signalled;
            result.signal = WTERMSIG (status);
        }
        else
        {
            result.ending = Ending::exited;
            result.exitCode = WEXITSTATUS (status);
        }
        return result;
    }

    std::string signalName (int signal)
    {
        // By name: glibc's own table of names (sigabbrev_np) came with 2.32, after the oldest C
        // library the release build links against.
        static const std::pair<int, const char*> names[] {
            { SIGHUP, "HUP" }, { SIGINT, "INT" }, { SIGQUIT, "QUIT" }, { SIGILL, "ILL" }, { SIGTRAP, "TRAP" },
            { SIGABRT, "ABRT" }, { SIGBUS, "BUS" }, { SIGFPE, "FPE" }, { SIGKILL, "KILL" }, { SIGUSR1, "USR1" },
            { SIGSEGV, "SEGV" }, { SIGUSR2, "USR2" }, { SIGPIPE, "PIPE" }, { SIGALRM, "ALRM" }, { SIGTERM, "TERM" },
            { SIGCHLD, "CHLD" }, { SIGCONT, "CONT" }, { SIGSTOP, "STOP" }, { SIGTSTP, "TSTP" }, { SIGXCPU, "XCPU" },
            { SIGXFSZ, "XFSZ" }, { SIGSYS, "SYS" } };
        // Stays as it is for a number that the table lacks.
        std::string name = "signal " + std::to_string (signal);
        for (const auto& [number, abbreviation] : names)
            if (number == signal)
                name = "SIG" + std::string (abbreviation);
        const char* description = strsignal (signal);
        return name + " (" + (description != nullptr ? description : "unknown") + ")";
    }

    std::string Result::describe() const
    {
        switch (ending)
        {
            case Ending::notStarted: return program + " did not start: " + startError;
            case Ending::exited:     return program + " exited with code " + std::to_string (exitCode);
            case Ending::signalled:  return program + " was killed by signal " + signalName (signal);
            case Ending::timedOut:   return program + " did not finish within " + std::to_string (timeoutSeconds) + " s";
        }
        // Reached only if 'ending' holds none of the four values.
        return program;
    }

    ::testing::AssertionResult exitedWith (const Result& result, int expectedCode)
    {
        if (result.exitedWith (expectedCode))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.describe() << " (expected exit code " << expectedCode
                                             << "); its output:\n" << result.output;
    }

    ::testing::AssertionResult killedBy (const Result& result, int expectedSignal)
    {
        if (result.ending == Ending::signalled && result.signal == expectedSignal)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << result.describe() << " (expected " << signalName (expectedSignal)
                                             << "); its output:\n" << result.output;
    }
}
