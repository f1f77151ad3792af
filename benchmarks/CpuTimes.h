#pragma once

#include <map>
#include <string>

// CPU time actually run, in seconds, as the kernel's scheduler counts it (/proc/.../schedstat):
// per thread of this process, and in all for another process.
namespace cpu_times
{
    struct Thread
    {
        std::string name;
        double seconds = 0.0;
        long switches = 0;   // times it stopped running, on its own (waiting) or not
    };

    // Every thread of this process now, by thread ID.
    std::map<int, Thread> threadsOfThisProcess();

    // All threads of another process together; 0 when it cannot be read.
    double ofProcess (int pid);

    // The process of the X server that serves this process's DISPLAY, or -1 when it is not
    // found (only a virtual server started on this machine, such as Xvfb, is looked for).
    int displayServer();
}
