/*
 * Reads window pixels and geometry through Xlib on a display connection that lasts as long as its
 * reader. Each query checks that connection first and gives an empty result without one. Both
 * window searches share one recursive walk of the window tree and differ in what they collect.
 */
#include "ScreenReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace sumfloor::host
{

struct ScreenReader::Connection
{
    Display* display = XOpenDisplay (nullptr);

    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

namespace
{
::Window toWindow (void* nativeWindow)
{
    // An X window is an integer ID, so the pointer's bits are the value and it is never
    // dereferenced.
    return (::Window) reinterpret_cast<juce::pointer_sized_uint> (nativeWindow);
}

// Calls visit with every viewable window below the given one and its attributes.
template <typename Visit>
void forEachViewable (Display* display, ::Window window, const Visit& visit)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;

        // A window can vanish after XQueryTree listed it. The status is tested first because a
        // failed call leaves attributes unset.
        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
            visit (children[i], attributes);

        // Parents are visited before their children.
        forEachViewable (display, children[i], visit);
    }

    if (children != nullptr)
        XFree (children);
}
} // namespace

void initialiseXlibLikeAnApplication()
{
    XInitThreads();
    // The handler applies to the whole process. With errors ignored, failures show up as the zero
    // or null results checked in this file.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
}

ScreenReader::ScreenReader() : connection (std::make_unique<Connection>()) {}
// Defined here because unique_ptr needs the complete Connection to delete it.
ScreenReader::~ScreenReader() = default;

bool ScreenReader::isConnected() const
{
    return connection->display != nullptr;
}

juce::Image ScreenReader::capture (void* nativeWindow, int width, int height) const
{
    if (! isConnected() || width <= 0 || height <= 0)
        return {};

    auto* display = connection->display;
    XSync (display, False);
    // Gives null if, for instance, the window is unmapped or the rectangle reaches outside it.
    XImage* xImage = XGetImage (display, toWindow (nativeWindow), 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);

    if (xImage == nullptr)
        return {};

    // A 24-bit TrueColor visual: each pixel is 0x00RRGGBB.
    juce::Image image (juce::Image::ARGB, width, height, false);

    // Fills every pixel of the uncleared image; the OR makes it opaque, so 0x00336699 becomes
    // 0xff336699.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint32) XGetPixel (xImage, x, y) | 0xff000000u));

    XDestroyImage (xImage);
    return image;
}

std::vector<juce::Rectangle<int>> ScreenReader::viewableDescendants (void* nativeWindow) const
{
    std::vector<juce::Rectangle<int>> found;

    if (isConnected())
        forEachViewable (connection->display, toWindow (nativeWindow), [&] (::Window, const XWindowAttributes& attributes)
                         { found.push_back ({ attributes.x, attributes.y, attributes.width, attributes.height }); });

    return found;
}

std::vector<void*> ScreenReader::viewableWindowsSized (int width, int height) const
{
    std::vector<void*> found;

    if (! isConnected())
        return found;

    auto* display = connection->display;
    XSync (display, False);
    forEachViewable (display, DefaultRootWindow (display), [&] (::Window window, const XWindowAttributes& attributes)
    {
        // Both sizes must match exactly, and X leaves the border out of them. Nested windows of
        // equal size are all listed, outermost first.
        if (attributes.width == width && attributes.height == height)
            found.push_back (reinterpret_cast<void*> ((juce::pointer_sized_uint) window));
    });

    return found;
}

} // namespace sumfloor::host
