/*
 * Keeps an Xlib connection and the black window made on it for the object's lifetime, and passes
 * the window's id out for another X client to embed in.
 */
#include "BareXWindow.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

namespace sumfloor::host
{

struct BareXWindow::Connection
{
    Display* display = XOpenDisplay (nullptr);
    ::Window window = 0;

    ~Connection()
    {
        if (display == nullptr)
            return;

        if (window != 0)
            XDestroyWindow (display, window);

        XCloseDisplay (display);
    }
};

BareXWindow::BareXWindow (int width, int height) : connection (std::make_unique<Connection>())
{
    auto* display = connection->display;

    // A failed connection leaves the window 0, which isOpen() reports as false.
    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display);
    connection->window = XCreateSimpleWindow (display, RootWindow (display, screen), 40, 40, (unsigned) width, (unsigned) height,
                                              0, BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, connection->window);
    // Xlib queues requests; this sends them and waits, so the server knows the id before another
    // connection uses it.
    XSync (display, False);
}

BareXWindow::~BareXWindow() = default;

bool BareXWindow::isOpen() const
{
    return connection->window != 0;
}

void* BareXWindow::handle() const
{
    return reinterpret_cast<void*> ((juce::pointer_sized_uint) connection->window);
}

// Only for an open window: the display is not checked here.
void BareXWindow::resize (int width, int height)
{
    XResizeWindow (connection->display, connection->window, (unsigned) width, (unsigned) height);
    XSync (connection->display, False);
}

} // namespace sumfloor::host
