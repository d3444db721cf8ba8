#pragma once

// A host's top-level window made with the platform's own calls alone (Xlib on
// Linux, Win32 on Windows), over a connection of its own: the parent that a host
// without a framework gives a plug-in's view to embed its own window in. The
// platform's headers stay in BareHostWindowX11.cpp and BareHostWindowWin32.cpp.

#include <memory>

namespace sumfloor::host
{

class BareHostWindow
{
public:
    BareHostWindow (int width, int height); // shown at once, its inside of the size
    ~BareHostWindow();

    bool isOpen() const;

    // The window as a view's attached() takes it (an X window id, an HWND), and
    // the VST3 platform type that names its kind.
    void* handle() const;
    static const char* platformType();

    // Gives the window's inside the size.
    void resize (int width, int height);

    // Hands the platform's pending messages for this thread's windows to them
    // (nothing to do on X, where the plug-in reads its own connection).
    static void dispatchPendingMessages();

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace sumfloor::host
