#include "platform/Interruption.h"

#include <windows.h>

namespace
{
    // The statuses a shell sees for the same stops on Linux: Ctrl+C as SIGINT (130), the console
    // going away as SIGHUP (129).
    BOOL WINAPI stopOnControlEvent (DWORD event)
    {
        switch (event)
        {
            case CTRL_C_EVENT:
            case CTRL_BREAK_EVENT:    Interruption::clearUpAndExit (130);
            case CTRL_CLOSE_EVENT:
            case CTRL_LOGOFF_EVENT:
            case CTRL_SHUTDOWN_EVENT: Interruption::clearUpAndExit (129);
            default:                  return FALSE;
        }
    }
}

void Interruption::catchSignals()
{
    SetConsoleCtrlHandler (stopOnControlEvent, TRUE);
}
