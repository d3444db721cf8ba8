// The editor of the built Sumfloor.clap through the tests' own CLAP host, in a
// host's bare X11 window (a Win32 window in the Windows build, under Wine):
// embedded only, of the fixed size times the host's scale, not resizable, and
// painted, with the probes at their scaled places. On X11, whether the host runs
// the plug-in's message loop through posix-fd-support or through timer-support
// alone, and a host that offers neither gets no editor; on Windows the host's
// own message loop runs it, so the plug-in registers neither. A click on the
// listen button reaches the host on both. Run under an X server of its own
// (run-with-xvfb.sh).
#include "EmbeddedEditor.h"
#include "TestedClap.h"
#include "WindowClick.h"

#include <gtest/gtest.h>

namespace
{
using namespace sumfloor::clapharness;
using namespace sumfloor::host;

// The other platform's window API, and whether the host's own message loop runs
// the plug-in's.
#if JUCE_WINDOWS
constexpr const char* otherWindowApi = CLAP_WINDOW_API_X11;
constexpr bool hostRunsTheLoop = true;
#else
constexpr const char* otherWindowApi = CLAP_WINDOW_API_WIN32;
constexpr bool hostRunsTheLoop = false;
#endif

struct Case
{
    const char* name;
    LoopSupport offered;
    double scale;
};

const Case cases[] = {
    // On Windows the plug-in uses neither extension that these offer.
    { "posix-fd-support, scale 1", { true, true }, 1.0 },
    { "posix-fd-support, scale 2", { true, true }, 2.0 },
#if ! JUCE_WINDOWS
    { "timer-support alone, scale 1", { false, true }, 1.0 },
    { "timer-support alone, scale 2", { false, true }, 2.0 },
#endif
};

void PrintTo (const Case& c, std::ostream* os) { *os << c.name; }

struct ClapEditor : ::testing::TestWithParam<Case>
{
};

TEST_P (ClapEditor, IsEmbeddedAtTheScaledSizeAndPaintsTheProbes)
{
    const auto& [name, offered, scale] = GetParam();
    const ScreenReader x;
    ASSERT_TRUE (x.isConnected()) << "no screen to read: run under run-with-xvfb.sh";
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);
    Instance instance (*library, pluginId, offered);
    ASSERT_NE (instance.plugin, nullptr);
    const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);

    EXPECT_TRUE (gui->is_api_supported (instance.plugin, windowApi, false));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, windowApi, true));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, CLAP_WINDOW_API_WAYLAND, false));
    EXPECT_FALSE (gui->is_api_supported (instance.plugin, otherWindowApi, false));
    EXPECT_FALSE (gui->create (instance.plugin, windowApi, true));
    ASSERT_TRUE (gui->create (instance.plugin, windowApi, false));
    EXPECT_FALSE (gui->set_scale (instance.plugin, 0.0));
    ASSERT_TRUE (gui->set_scale (instance.plugin, scale));
    EXPECT_FALSE (gui->can_resize (instance.plugin));

    uint32_t width = 0, height = 0;
    ASSERT_TRUE (gui->get_size (instance.plugin, &width, &height));
    const auto expectedWidth = (uint32_t) (editorWidth * scale), expectedHeight = (uint32_t) (editorHeight * scale);
    EXPECT_EQ (width, expectedWidth);
    EXPECT_EQ (height, expectedHeight);
    EXPECT_TRUE (gui->set_size (instance.plugin, width, height));
    EXPECT_FALSE (gui->set_size (instance.plugin, width + 10, height));

    const BareHostWindow window ((int) width, (int) height);
    ASSERT_TRUE (window.isOpen());
    const auto parent = parentWindow (window.handle());
    ASSERT_TRUE (gui->set_parent (instance.plugin, &parent));
    ASSERT_TRUE (gui->show (instance.plugin));

    if (hostRunsTheLoop)
        EXPECT_EQ (instance.registeredFds() + instance.registeredTimers(), 0u);
    else if (offered.posixFd)
        EXPECT_GT (instance.registeredFds(), 0u);
    else
        EXPECT_EQ (instance.registeredTimers(), 1u);

    juce::Image shown;
    for (int waited = 0; waited < paintDeadlineMs; waited += 20)
    {
        instance.runEventLoop (20);
        shown = x.capture (window.handle(), (int) width, (int) height);

        if (showsThePaintedEditor (shown, (float) scale))
            break;
    }

    instance.runEventLoop (100);
    shown = x.capture (window.handle(), (int) width, (int) height);
    EXPECT_EQ (probesFailed (shown, (float) scale), "");
    EXPECT_TRUE (isColour (shown, (int) width - 1, (int) height - 1, background));

    gui->destroy (instance.plugin);
    EXPECT_EQ (instance.threadViolations(), 0);
}

INSTANTIATE_TEST_SUITE_P (Hosts, ClapEditor, ::testing::ValuesIn (cases),
                          [] (const auto& info) { return std::string (hostRunsTheLoop ? "" : info.param.offered.posixFd ? "Fd" : "Timer")
                                                       + "Scale" + std::to_string ((int) info.param.scale); });

// A click on the editor's listen button reaches the host: it is asked for a
// flush, in which the plug-in sends the button's gesture and its new value.
struct ClapEditorClick : EmbeddedClapEditor
{
};

TEST_F (ClapEditorClick, OnListenIsSentToTheHostAsAGestureAndAValue)
{
    const auto requestsBefore = instance->flushRequests();
    ASSERT_TRUE (clickInEmbeddedWindow (window->handle(), listenButtonX, listenButtonY)) << "the middle of the listen button";

    for (int waited = 0; waited < paintDeadlineMs && instance->value (listenId) != 1.0; waited += 20)
        instance->runEventLoop (20);

    EXPECT_EQ (instance->value (listenId), 1.0);
    EXPECT_GT (instance->flushRequests(), requestsBefore);
    EXPECT_EQ (instance->flush ({}), (std::vector<SentEvent> { { CLAP_EVENT_PARAM_GESTURE_BEGIN, listenId, 0.0 },
                                                               { CLAP_EVENT_PARAM_VALUE, listenId, 1.0 },
                                                               { CLAP_EVENT_PARAM_GESTURE_END, listenId, 0.0 } }));
    EXPECT_TRUE (instance->flush ({}).empty()) << "each change is sent once";
    instance->extension<clap_plugin_gui> (CLAP_EXT_GUI)->destroy (instance->plugin);
}

#if ! JUCE_WINDOWS
TEST (ClapEditorRefused, WhenTheHostCannotRunTheMessageLoop)
{
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);
    Instance instance (*library, pluginId, { false, false });
    ASSERT_NE (instance.plugin, nullptr);
    const auto* gui = instance.extension<clap_plugin_gui> (CLAP_EXT_GUI);
    ASSERT_NE (gui, nullptr);
    EXPECT_FALSE (gui->create (instance.plugin, CLAP_WINDOW_API_X11, false));
}
#endif

} // namespace
