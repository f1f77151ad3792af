/*
 * Reads the CPU time and context switches of threads from the text files under Linux's /proc, and
 * finds the X server's process there. The public functions walk the numbered folders and parse
 * small files in each. Nothing is kept between calls and the figures are running totals, so a
 * caller measures a stretch of time by subtracting two readings. A file that cannot be opened
 * reads as empty text, which gives 0 or an empty name.
 */
#include "CpuTimes.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{
    namespace fs = std::filesystem;

    // The files under /proc report a size of 0, so they are read as streams.
    std::string contents (const fs::path& file)
    {
        std::ifstream in (file, std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    std::string firstLine (const fs::path& file)
    {
        std::istringstream in (contents (file));
        std::string line;
        std::getline (in, line);
        return line;
    }

    // schedstat: nanoseconds on a CPU, nanoseconds waiting to run, time slices.
    double runSeconds (const fs::path& task)
    {
        std::istringstream in (contents (task / "schedstat"));
        // Stays 0 when the text is empty. Just the first number is read: "2500000000 130000 42"
        // gives 2.5 seconds.
        double nanoseconds = 0.0;
        in >> nanoseconds;
        return nanoseconds * 1.0e-9;
    }

    long contextSwitches (const fs::path& task)
    {
        std::istringstream in (contents (task / "status"));
        long total = 0;
        for (std::string line; std::getline (in, line);)
            if (line.rfind ("voluntary_ctxt_switches:", 0) == 0 || line.rfind ("nonvoluntary_ctxt_switches:", 0) == 0)
                total += std::atol (line.substr (line.find (':') + 1).c_str());
        return total;
    }

    // The empty string needs its own test, since the search finds no wrong character in it either.
    bool isNumber (const std::string& s) { return ! s.empty() && s.find_first_not_of ("0123456789") == std::string::npos; }

    template <typename Visit>
    void forEachNumberedEntry (const fs::path& folder, Visit&& visit)
    {
        // With the error code, a folder that cannot be opened, such as that of a process that has
        // ended, gives no entries instead of an exception.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator (folder, error))
            if (isNumber (entry.path().filename().string()))
                visit (entry.path(), std::atoi (entry.path().filename().c_str()));
    }
}

namespace cpu_times
{
    std::map<int, Thread> threadsOfThisProcess()
    {
        std::map<int, Thread> threads;
        forEachNumberedEntry ("/proc/self/task", [&] (const fs::path& task, int tid)
        {
            threads[tid] = { firstLine (task / "comm"), runSeconds (task), contextSwitches (task) };
        });
        return threads;
    }

    double ofProcess (int pid)
    {
        // Sums the threads that exist now; one that ends takes its time out of the next reading.
        double total = 0.0;
        if (pid > 0)
            forEachNumberedEntry ("/proc/" + std::to_string (pid) + "/task", [&] (const fs::path& task, int)
            {
                total += runSeconds (task);
            });
        return total;
    }

    int displayServer()
    {
        const char* variable = std::getenv ("DISPLAY");
        if (variable == nullptr)
            return -1;
        std::string display (variable);
        // Without a dot, find gives npos and the whole string stays.
        display = display.substr (0, display.find ('.'));   // ":99.0" is served by ":99"

        int found = -1;
        forEachNumberedEntry ("/proc", [&] (const fs::path& process, int pid)
        {
            // The walk cannot be stopped from here, so once a match is found the remaining
            // processes are skipped.
            if (found > 0 || firstLine (process / "comm") != "Xvfb")
                return;
            // The arguments are separated by NUL bytes and compared whole, so ":9" does not match
            // ":99".
            std::istringstream arguments (contents (process / "cmdline"));
            for (std::string argument; std::getline (arguments, argument, '\0');)
                if (argument == display)
                    found = pid;
        });
        return found;
    }
}
