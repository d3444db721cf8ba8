#pragma once

// The tested plug-in's editor at scale 1, embedded in a host's bare X11 window
// and painted, for the window tests that then use it.

#include "BareHostWindow.h"
#include "ClapHost.h"
#include "HostWindow.h"
#include "PaintedEditor.h"
#include "ScreenReader.h"

namespace sumfloor::clapharness
{

// Long enough for a loaded machine; a window that has painted ends the wait at once.
inline constexpr int paintDeadlineMs = 20000;

// Creates the editor in the window and runs the host's event loop until it has
// painted; whether it could be created, embedded and shown. The caller destroys it.
inline bool embedPaintedEditor (Instance& instance, const host::BareHostWindow& window, const host::ScreenReader& x)
{
    const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    clap_window parent { CLAP_WINDOW_API_X11, {} };
    parent.x11 = reinterpret_cast<clap_xwnd> (window.handle());

    if (gui == nullptr || ! gui->create (instance.plugin, CLAP_WINDOW_API_X11, false)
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

} // namespace sumfloor::clapharness
