#pragma once

// Reads windows back from the X server over a connection of its own: what the
// server shows of a window (child windows included), the windows below it, and
// the windows of a size anywhere on the screen.
// The X headers stay in ScreenReader.cpp; their macros clash with other headers.

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

namespace sumfloor::host
{

#if JUCE_WINDOWS
// Declares the process aware of each monitor's density, as a host application
// does in its manifest, so that Windows gives its windows the screen's own
// density (which a plug-in embedded in one reads). The framework declares it only
// for an application of its own. Call first thing in main.
void declarePerMonitorDpiAwareness();
#else
// Sets Xlib up as a JUCE application does for itself before anything else:
// thread support, and an error handler that ignores errors. JUCE does neither
// in a program without a JUCEApplication, which would leave Xlib's default
// handler, which ends the process on the first error (such as a request for an
// atom that a server without a window manager lacks). Call first thing in main.
void initialiseXlibLikeAnApplication();
#endif

class ScreenReader
{
public:
    ScreenReader();   // connects to the server that DISPLAY names
    ~ScreenReader();

    bool isConnected() const;

    // The top-left width x height pixels of the window as the server shows them,
    // opaque; invalid when the window cannot be read.
    juce::Image capture (void* nativeWindow, int width, int height) const;

    // The bounds of every window below the given one that is mapped and viewable,
    // each relative to its parent.
    std::vector<juce::Rectangle<int>> viewableDescendants (void* nativeWindow) const;

   #if JUCE_LINUX
    // Every window on the screen, of any program, that is mapped and viewable and
    // has the given size: for a host in a process of its own, whose windows this
    // program did not create. Only on X, where such a host is tested.
    std::vector<void*> viewableWindowsSized (int width, int height) const;
   #endif

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
};

} // namespace sumfloor::host
