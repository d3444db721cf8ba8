#pragma once

// A host's top-level window made with Xlib alone, over a connection of its own:
// the parent that a host without a framework gives a plug-in's view to embed
// its own window in. The X headers stay in BareXWindow.cpp.

#include <memory>

namespace sumfloor::host
{

class BareXWindow
{
public:
    BareXWindow (int width, int height); // mapped at once, on the server that DISPLAY names
    ~BareXWindow();

    bool isOpen() const;

    // The window's X id, as a view's attached() takes it.
    void* handle() const;

    void resize (int width, int height);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace sumfloor::host
