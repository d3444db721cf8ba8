// ScreenReader on Windows: the window's area read back from the screen with GDI,
// so the probes see what is on the display (under Wine, the X server's pixels),
// child windows included. The window handles are HWNDs.

#include "ScreenReader.h"

#include <windows.h>

namespace sumfloor::host
{

// GetDC with no window gives a context for the whole screen. isConnected() tests it, each capture
// copies from it, and it has to go back through ReleaseDC.
struct ScreenReader::Connection
{
    HDC screen = GetDC (nullptr);

    ~Connection()
    {
        if (screen != nullptr)
            ReleaseDC (nullptr, screen);
    }
};

// DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2 is -4; the function is looked up, as
// it came with Windows 10 1703.
void declarePerMonitorDpiAwareness()
{
    using SetContext = BOOL (WINAPI*) (HANDLE);

    // Where user32.dll has no such function the lookup gives null, and the process keeps the
    // awareness it has.
    if (auto* set = reinterpret_cast<SetContext> (GetProcAddress (GetModuleHandleW (L"user32.dll"), "SetProcessDpiAwarenessContext")))
        set (reinterpret_cast<HANDLE> (static_cast<INT_PTR> (-4)));
}

ScreenReader::ScreenReader() : connection (std::make_unique<Connection>()) {}
// Defaulted here, where Connection is a complete type, as a unique_ptr needs to delete it.
ScreenReader::~ScreenReader() = default;

bool ScreenReader::isConnected() const
{
    return connection->screen != nullptr;
}

juce::Image ScreenReader::capture (void* nativeWindow, int width, int height) const
{
    auto* window = static_cast<HWND> (nativeWindow);

    if (! isConnected() || window == nullptr || width <= 0 || height <= 0)
        return {};

    // Carries out this thread's batched GDI drawing first, so that the copy does not miss it.
    GdiFlush();
    POINT origin { 0, 0 };
    // The copy's source is the screen, so the client area's corner is needed in screen
    // coordinates.
    ClientToScreen (window, &origin);

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row takes width * 4 bytes with no padding, which the index y * width + x below
    // relies on.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    auto* memory = CreateCompatibleDC (connection->screen);
    auto* bitmap = CreateDIBSection (connection->screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;

    if (memory != nullptr && bitmap != nullptr)
    {
        auto* previous = SelectObject (memory, bitmap);

        if (BitBlt (memory, 0, 0, width, height, connection->screen, origin.x, origin.y, SRCCOPY))
        {
            image = juce::Image (juce::Image::ARGB, width, height, false);
            const auto* pixels = static_cast<const juce::uint32*> (bits); // 0x00RRGGBB each

            // GDI leaves the top byte without meaning, so alpha is set to opaque: 0x00336699
            // becomes 0xff336699.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.setPixelAt (x, y, juce::Colour (pixels[y * width + x] | 0xff000000u));
        }

        // A bitmap cannot be deleted while selected into a context, so the previous one goes back
        // first.
        SelectObject (memory, previous);
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);

    if (memory != nullptr)
        DeleteDC (memory);

    return image;
}

std::vector<juce::Rectangle<int>> ScreenReader::viewableDescendants (void* nativeWindow) const
{
    std::vector<juce::Rectangle<int>> found;

    // Visits descendants at every depth and returns only when done, so the callback may fill the
    // local list.
    EnumChildWindows (
        static_cast<HWND> (nativeWindow),
        [] (HWND child, LPARAM list) -> BOOL
        {
            if (IsWindowVisible (child))
            {
                RECT bounds {};
                GetWindowRect (child, &bounds);
                // Takes the RECT as two points and makes them relative to the direct parent, not
                // to nativeWindow: a left edge at 110 on the screen, in a parent whose client area
                // starts at 100, becomes 10.
                MapWindowPoints (HWND_DESKTOP, GetParent (child), reinterpret_cast<POINT*> (&bounds), 2);
                reinterpret_cast<std::vector<juce::Rectangle<int>>*> (list)->push_back (
                    { (int) bounds.left, (int) bounds.top, (int) (bounds.right - bounds.left), (int) (bounds.bottom - bounds.top) });
            }

            return TRUE;
        },
        reinterpret_cast<LPARAM> (&found));

    return found;
}

} // namespace sumfloor::host
