/*
 * Sends a synthetic button 1 press and release at x, y to the first child of the host's window,
 * over an X connection of its own; true means only that both were sent, not that the editor has
 * reacted.
 */
#include "WindowClick.h"

#include <X11/Xlib.h>

namespace sumfloor::clapharness
{

bool clickInEmbeddedWindow (void* hostWindow, int x, int y)
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (display, (::Window) hostWindow, &root, &parent, &children, &count);
    // An empty window leaves count at 0, so nothing is sent and the result is false.
    const auto target = count > 0 ? children[0] : 0;

    if (children != nullptr)
        XFree (children);

    if (target != 0)
    {
        for (const auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = target;
            event.xbutton.root = root;
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            // X gives the buttons held just before the event: none at the press, button 1 at the
            // release.
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        XSync (display, False);
    }

    XCloseDisplay (display);
    return target != 0;
}

} // namespace sumfloor::clapharness
