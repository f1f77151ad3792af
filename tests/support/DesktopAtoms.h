#pragma once

struct _XDisplay;

// A bare virtual display has no window manager, so the atoms every desktop defines (and the
// framework's windowing expects) do not exist yet. This defines them and keeps its connection
// open while it lives, so that the server keeps them.
class DesktopAtoms
{
public:
    DesktopAtoms();
    ~DesktopAtoms();

    bool haveDisplay() const { return display != nullptr; }

    DesktopAtoms (const DesktopAtoms&) = delete;
    DesktopAtoms& operator= (const DesktopAtoms&) = delete;

private:
    _XDisplay* display;
};
