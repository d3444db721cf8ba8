#pragma once

// A click of the first mouse button to the window that a plug-in embedded in the
// given host window (its first child), at a point of that child: on X11 sent
// over a connection of its own (WindowClick.cpp, which keeps the X headers), on
// Windows posted to the window (tests/windows/WindowClickWin32.cpp).

namespace sumfloor::clapharness
{

// False when there is no server, or the host window has no child.
bool clickInEmbeddedWindow (void* hostWindow, int x, int y);

} // namespace sumfloor::clapharness
