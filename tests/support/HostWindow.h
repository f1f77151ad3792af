#pragma once

#include "Vst3Plugin.h"

#include <windows.h>

// A window of a Windows host's with the module's editor in it, the way a host opens it: the
// controller's view attached to a top-level window sized to the view. When this goes, the view is
// removed and released, and the window destroyed.
class HostWindow
{
public:
    explicit HostWindow (vst3_host::Plugin&);
    ~HostWindow();

    // The controller gave a view for a window, and it was attached.
    bool isOpen() const { return attached; }

    HWND handle() const { return window; }
    int width() const { return size.getWidth(); }
    int height() const { return size.getHeight(); }

    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

private:
    Steinberg::IPlugView* view = nullptr;
    Steinberg::ViewRect size;
    HWND window = nullptr;
    bool attached = false;
};

// Runs the thread's message loop as a host's does, for a while.
void pumpMessages (int milliseconds);
