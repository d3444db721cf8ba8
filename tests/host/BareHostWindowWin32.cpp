#include "BareHostWindow.h"

#include <windows.h>

namespace sumfloor::host
{
namespace
{
const wchar_t* registeredClass()
{
    static const auto* name = []
    {
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof (windowClass);
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW (nullptr);
        windowClass.hbrBackground = static_cast<HBRUSH> (GetStockObject (BLACK_BRUSH));
        windowClass.lpszClassName = L"SumfloorBareHostWindow";
        RegisterClassExW (&windowClass);
        return windowClass.lpszClassName;
    }();

    return name;
}

constexpr DWORD windowStyle = WS_POPUP | WS_VISIBLE;
} // namespace

struct BareHostWindow::Connection
{
    HWND window = nullptr;

    ~Connection()
    {
        if (window != nullptr)
            DestroyWindow (window);
    }
};

BareHostWindow::BareHostWindow (int width, int height) : connection (std::make_unique<Connection>())
{
    connection->window = CreateWindowExW (0, registeredClass(), L"Sumfloor", windowStyle, 40, 40, width, height,
                                          nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    dispatchPendingMessages();
}

BareHostWindow::~BareHostWindow() = default;

bool BareHostWindow::isOpen() const
{
    return connection->window != nullptr;
}

void* BareHostWindow::handle() const
{
    return connection->window;
}

const char* BareHostWindow::platformType()
{
    return "HWND";
}

// A popup window has no frame: its inside is the whole window. Resized, it is
// redrawn with the windows within it, as a host's window is. (Without that, under
// Wine 8 the plug-in's window, grown to a new scale, kept the picture of the old
// scale in the area it had before: the framework's wrapper repaints the editor,
// but the window showed only what the growth exposed.)
void BareHostWindow::resize (int width, int height)
{
    SetWindowPos (connection->window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow (connection->window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void BareHostWindow::dispatchPendingMessages()
{
    MSG message;

    while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}

} // namespace sumfloor::host
