#pragma once

// A click of the first mouse button to the window that a plug-in embedded in the
// given host window (its first child), at a point of that child: on X11 sent
// over a connection of its own (WindowClick.cpp, which keeps the X headers), on
// Windows posted to the window (tests/windows/WindowClickWin32.cpp).

namespace sumfloor::clapharness
{

// False when there is no server, or the host window has no child.
bool clickInEmbeddedWindow (void* hostWindow, int x, int y);

#if defined(_WIN32)
// Has the plug-in's window painted again at once, whole, as Windows has a window
// painted that is uncovered. The framework's Windows windows paint what changed
// only at the display's vertical blank (IDXGIOutput::WaitForVBlank), which Wine
// 8.0 does not have (a stub that fails), so under Wine a changed editor shows
// its change only when asked like this. False when the host window has no child.
bool redrawEmbeddedWindow (void* hostWindow);
#endif

} // namespace sumfloor::clapharness
