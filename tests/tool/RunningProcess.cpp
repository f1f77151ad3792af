#include "RunningProcess.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tool_testing
{
    juce::String ProcessEnd::describe() const
    {
        const auto how = exited ? "exit code " + juce::String (exitCode)
                                : (signal != 0 ? "killed by signal " + juce::String (signal) : juce::String ("did not end"));
        return how + ", output: " + output;
    }

    RunningProcess::RunningProcess (const juce::StringArray& command)
    {
        std::vector<std::string> words;
        for (const auto& word : command)
            words.push_back (word.toStdString());
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, output.getFile().getFullPathName().toRawUTF8(),
                                          O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

        // The child starts with no signal blocked or ignored, as from a shell.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &all);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        if (posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);
    }

    RunningProcess::~RunningProcess()
    {
        if (started() && ! reaped)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
    }

    void RunningProcess::sendSignal (int signal) const
    {
        if (started() && ! reaped)
            ::kill (pid, signal);
    }

    ProcessEnd RunningProcess::wait (int milliseconds)
    {
        ProcessEnd end;
        if (! started() || reaped)
            return end;

        int status = 0;
        const auto gotEnd = waitUntil ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, milliseconds);
        if (! gotEnd)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
        reaped = true;

        end.exited = gotEnd && WIFEXITED (status);
        end.exitCode = end.exited ? WEXITSTATUS (status) : -1;
        end.signal = gotEnd && WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        end.output = output.getFile().loadFileAsString();
        return end;
    }

    juce::StringArray toolCommand (const juce::StringArray& arguments)
    {
        juce::StringArray command { ZUNBEL_TOOL };
        command.addArray (arguments);
        return command;
    }

    bool waitUntil (const std::function<bool()>& condition, int milliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                return condition();
            juce::Thread::sleep (2);
        }
        return true;
    }
}
