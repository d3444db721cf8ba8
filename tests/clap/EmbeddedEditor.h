#pragma once

// The tested plug-in's editor at scale 1, embedded in a host's bare window (X11,
// or Win32 in the Windows build) and painted, for the window tests that then use
// it, and a fixture of such tests; and the platform's window API, through which
// it is embedded.

#include "BareHostWindow.h"
#include "ClapHost.h"
#include "HostWindow.h"
#include "PaintedEditor.h"
#include "ScreenReader.h"
#include "TestedClap.h"

#include <gtest/gtest.h>

#include <memory>

namespace sumfloor::clapharness
{

// Long enough for a loaded machine; a window that has painted ends the wait at once.
inline constexpr int paintDeadlineMs = 20000;

// The middle of the listen button, in the editor at scale 1.
inline constexpr int listenButtonX = 350, listenButtonY = 207;

#if JUCE_WINDOWS
inline constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
#else
inline constexpr const char* windowApi = CLAP_WINDOW_API_X11;
#endif

// The host's window as the gui extension takes it.
inline clap_window parentWindow (void* handle)
{
    clap_window parent { windowApi, {} };
#if JUCE_WINDOWS
    parent.win32 = handle;
#else
    parent.x11 = reinterpret_cast<clap_xwnd> (handle);
#endif
    return parent;
}

// Creates the editor in the window and runs the host's event loop until it has
// painted; whether it could be created, embedded and shown. The caller destroys it.
inline bool embedPaintedEditor (Instance& instance, const host::BareHostWindow& window, const host::ScreenReader& x)
{
    const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    const auto parent = parentWindow (window.handle());

    if (gui == nullptr || ! gui->create (instance.plugin, windowApi, false)
        || ! gui->set_parent (instance.plugin, &parent) || ! gui->show (instance.plugin))
        return false;

    for (int waited = 0; waited < paintDeadlineMs; waited += 20)
    {
        instance.runEventLoop (20);

        if (host::showsThePaintedEditor (x.capture (window.handle(), host::editorWidth, host::editorHeight)))
            break;
    }

    return true;
}

// A test of the tested plug-in, created and initialised, with its editor
// embedded and painted in a bare host window of the editor's size at scale 1.
class EmbeddedClapEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (x.isConnected()) << "no screen to read: run under run-with-xvfb.sh";
        library = openTestedClap();
        ASSERT_NE (library, nullptr);
        instance = std::make_unique<Instance> (*library, pluginId);
        ASSERT_NE (instance->plugin, nullptr);
        window = std::make_unique<host::BareHostWindow> (host::editorWidth, host::editorHeight);
        ASSERT_TRUE (embedPaintedEditor (*instance, *window, x));
    }

    const host::ScreenReader x;
    std::unique_ptr<Library> library;
    std::unique_ptr<Instance> instance;
    std::unique_ptr<host::BareHostWindow> window;
};

} // namespace sumfloor::clapharness
