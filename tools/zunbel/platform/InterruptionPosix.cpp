/*
 * Stop signals are taken by a detached thread waiting in sigwait, not by a signal handler, so the
 * clearing up runs as ordinary code that may lock and allocate.
 */
#include "platform/Interruption.h"

#include <csignal>
#include <thread>

void Interruption::catchSignals()
{
    std::signal (SIGXFSZ, SIG_IGN);

    sigset_t signals;
    sigemptyset (&signals);
    for (const int signal : { SIGINT, SIGTERM, SIGHUP })
        sigaddset (&signals, signal);
    pthread_sigmask (SIG_BLOCK, &signals, nullptr);

    std::thread ([signals]
    {
        for (;;)
        {
            int signal = 0;
            if (sigwait (&signals, &signal) == 0)
                clearUpAndExit (128 + signal);
        }
    }).detach();
}
