#pragma once

// A click of the first mouse button, sent over a connection of its own, to the
// window that a plug-in embedded in the given host window (its first child), at
// a point of that child. The X headers stay in WindowClick.cpp.

namespace sumfloor::clapharness
{

// False when there is no server, or the host window has no child.
bool clickInEmbeddedWindow (void* hostWindow, int x, int y);

} // namespace sumfloor::clapharness
