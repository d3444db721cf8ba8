// Host automation while the editor of the built Sumfloor.clap is open, in a
// host's bare X11 window (a Win32 window under Wine): the audio thread takes the host's values without an
// allocation or a lock, although the editor's controls listen to the
// parameters, and the editor shows them once the host makes the callback the
// plug-in asks for on its main thread. Run under an X server of its own
// (run-with-xvfb.sh).
#include "EmbeddedEditor.h"
#include "TestedClap.h"
#if JUCE_WINDOWS
 #include "WindowClick.h"
#endif

#include <gtest/gtest.h>

namespace
{
using namespace sumfloor::clapharness;
using namespace sumfloor::host;

constexpr clap_id listenId = 1044975047;
constexpr clap_id widthId = 113126854;
constexpr uint32_t blockLength = 256;

// The listen button's middle, where its lit and unlit looks differ.
constexpr int listenX = 350, listenY = 207;

juce::Colour listenButtonColour (const ScreenReader& x, const BareHostWindow& window)
{
    return x.capture (window.handle(), editorWidth, editorHeight).getPixelAt (listenX, listenY);
}

TEST (ClapEditorAutomation, ReachesTheOpenEditorWithoutAnAllocationOrALockOnTheAudioThread)
{
    const ScreenReader x;
    ASSERT_TRUE (x.isConnected()) << "no screen to read: run under run-with-xvfb.sh";
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);
    Instance instance (*library, pluginId);
    ASSERT_NE (instance.plugin, nullptr);
    const BareHostWindow window (editorWidth, editorHeight);
    ASSERT_TRUE (embedPaintedEditor (instance, window, x));

    const auto unlit = listenButtonColour (x, window);
    ASSERT_TRUE (instance.activate (48000.0, blockLength));
    juce::AudioBuffer<float> audio (2, 8 * (int) blockLength);
    audio.clear();
    const auto run = instance.process (audio, blockLength, { { 1, 17, listenId, 1.0 }, { 3, 100, widthId, 150.0 } });

    EXPECT_TRUE (run.processed);
    expectNoAllocationOrLock (run);
    EXPECT_GT (instance.callbackRequests(), 0);

    auto shown = unlit;
    for (int waited = 0; waited < paintDeadlineMs && shown == unlit; waited += 20)
    {
        instance.runEventLoop (20);
       #if JUCE_WINDOWS
        ASSERT_TRUE (redrawEmbeddedWindow (window.handle())); // Wine has no vertical blank (WindowClick.h)
       #endif
        shown = listenButtonColour (x, window);
    }

    EXPECT_NE (shown, unlit) << "the editor's listen button shows the host's value";
    EXPECT_TRUE (instance.flush ({}).empty()) << "the host's values are not sent back";
    EXPECT_EQ (instance.value (listenId), 1.0);
    EXPECT_EQ (instance.value (widthId), 150.0);
    instance.extension<clap_plugin_gui> (CLAP_EXT_GUI)->destroy (instance.plugin);
    EXPECT_EQ (instance.threadViolations(), 0);
}

} // namespace
