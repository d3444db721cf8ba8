/*
 * Makes one black, mapped window over a private Xlib connection and frees both with the object;
 * after creation and each resize it waits for the server, so another X client finds the window up
 * to date.
 */
#include "BareHostWindow.h"

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>

namespace sumfloor::host
{

struct BareHostWindow::Connection
{
    Display* display = XOpenDisplay (nullptr);
    ::Window window = 0;

    // The window goes first, as destroying it needs the open connection.
    ~Connection()
    {
        if (display == nullptr)
            return;

        if (window != 0)
            XDestroyWindow (display, window);

        XCloseDisplay (display);
    }
};

BareHostWindow::BareHostWindow (int width, int height) : connection (std::make_unique<Connection>())
{
    auto* display = connection->display;

    // Without a server the window stays 0, so isOpen() is false and handle() gives null.
    if (display == nullptr)
        return;

    const auto screen = DefaultScreen (display);
    connection->window = XCreateSimpleWindow (display, RootWindow (display, screen), 40, 40, (unsigned) width, (unsigned) height,
                                              0, BlackPixel (display, screen), BlackPixel (display, screen));
    XMapWindow (display, connection->window);
    XSync (display, False);
}

BareHostWindow::~BareHostWindow() = default;

bool BareHostWindow::isOpen() const
{
    return connection->window != 0;
}

void* BareHostWindow::handle() const
{
    // An X id is a number, not an address: the pointer only carries it and must not be
    // dereferenced.
    return reinterpret_cast<void*> ((juce::pointer_sized_uint) connection->window);
}

const char* BareHostWindow::platformType()
{
    return "X11EmbedWindowID";
}

// Needs an open window, since the display goes to Xlib unchecked.
void BareHostWindow::resize (int width, int height)
{
    XResizeWindow (connection->display, connection->window, (unsigned) width, (unsigned) height);
    XSync (connection->display, False);
}

void BareHostWindow::dispatchPendingMessages() {}

} // namespace sumfloor::host
