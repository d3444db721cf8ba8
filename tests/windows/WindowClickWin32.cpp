#include "../clap/WindowClick.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace sumfloor::clapharness
{

// Posted to the plug-in's window, as the system posts a click: the window's
// thread takes them when the host's message loop next runs.
bool clickInEmbeddedWindow (void* hostWindow, int x, int y)
{
    auto* target = GetWindow (static_cast<HWND> (hostWindow), GW_CHILD);

    if (target == nullptr)
        return false;

    const auto at = MAKELPARAM (x, y);
    return PostMessageW (target, WM_MOUSEMOVE, 0, at) && PostMessageW (target, WM_LBUTTONDOWN, MK_LBUTTON, at)
        && PostMessageW (target, WM_LBUTTONUP, 0, at);
}

bool redrawEmbeddedWindow (void* hostWindow)
{
    auto* target = GetWindow (static_cast<HWND> (hostWindow), GW_CHILD);
    return target != nullptr && RedrawWindow (target, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

} // namespace sumfloor::clapharness
