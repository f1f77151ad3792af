/*
 * Interns a fixed list of atoms on a connection of its own and holds that connection until
 * destruction; without a display it does nothing.
 */
#include "DesktopAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

DesktopAtoms::DesktopAtoms() : display (XOpenDisplay (nullptr))
{
    if (display == nullptr)
        return;
    // False has the server create an atom that is missing.
    for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                        "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        XInternAtom (display, name, False);
    XSync (display, False);
}

DesktopAtoms::~DesktopAtoms()
{
    if (display != nullptr)
        XCloseDisplay (display);
}
