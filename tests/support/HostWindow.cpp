/*
 * Opens a plug-in's editor view in a real top-level window and runs its messages. The constructor
 * creates the view, sizes a window to it and attaches it; the destructor detaches and releases the
 * view, pumps messages and only then destroys the window.
 */
#include "HostWindow.h"

using namespace Steinberg;

void pumpMessages (int milliseconds)
{
    const auto end = GetTickCount64() + (ULONGLONG) milliseconds;
    while (GetTickCount64() < end)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (5);
    }
}

HostWindow::HostWindow (vst3_host::Plugin& plugin)
{
    view = plugin.controller->createView (Vst::ViewType::kEditor);
    // Returning here leaves 'attached' false and 'window' null; a view that was given is still
    // released by the destructor.
    if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeHWND) != kResultTrue)
        return;
    view->getSize (&size);

    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW (nullptr);
    windowClass.lpszClassName = L"ZunbelTestHostWindow";
    // A second registration in the same process fails, and the class from the first one serves.
    RegisterClassW (&windowClass);
    RECT frame { 0, 0, size.getWidth(), size.getHeight() };
    // Grows the client area by borders and title bar, which can make left and top negative; hence
    // the differences below.
    AdjustWindowRect (&frame, WS_OVERLAPPEDWINDOW, FALSE);
    window = CreateWindowW (windowClass.lpszClassName, L"Kestrune Zunbel", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            0, 0, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
    attached = view->attached (window, kPlatformTypeHWND) == kResultOk;
}

HostWindow::~HostWindow()
{
    if (view != nullptr)
    {
        if (attached)
            view->removed();
        view->release();
        pumpMessages (200);
    }
    if (window != nullptr)
        DestroyWindow (window);
}
