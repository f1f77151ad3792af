#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

// A process the test can signal while it runs: started directly (no shell in between unless the
// command is one; a bare program name is looked up on the PATH), its standard output and error collected in a file, its end told apart as an
// exit with a code or a death by a signal.
namespace tool_testing
{
    struct ProcessEnd
    {
        bool exited = false;   // false: killed by a signal, or still running when the wait gave up
        int exitCode = -1;
        int signal = 0;
        juce::String output;   // standard output and error, in the order written

        juce::String describe() const;
    };

    class RunningProcess
    {
    public:
        explicit RunningProcess (const juce::StringArray& command);
        ~RunningProcess();   // kills it if it still runs

        bool started() const noexcept { return pid > 0; }
        void sendSignal (int signal) const;

        // Waits for the end; past the time limit the process is killed and reported as such.
        ProcessEnd wait (int milliseconds = 60000);

    private:
        pid_t pid = -1;
        juce::TemporaryFile output;
        bool reaped = false;
    };

    // The built tool with these arguments.
    juce::StringArray toolCommand (const juce::StringArray& arguments);

    // Waits until the condition holds, checking every few milliseconds; says whether it did.
    bool waitUntil (const std::function<bool()>& condition, int milliseconds);
}
