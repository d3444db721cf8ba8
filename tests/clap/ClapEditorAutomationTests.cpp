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

constexpr uint32_t blockLength = 256;

struct ClapEditorAutomation : EmbeddedClapEditor
{
    // The listen button's middle, where its lit and unlit looks differ.
    juce::Colour listenButtonColour() const
    {
        return x.capture (window->handle(), editorWidth, editorHeight).getPixelAt (listenButtonX, listenButtonY);
    }
};

TEST_F (ClapEditorAutomation, ReachesTheOpenEditorWithoutAnAllocationOrALockOnTheAudioThread)
{
    const auto unlit = listenButtonColour();
    ASSERT_TRUE (instance->activate (48000.0, blockLength));
    juce::AudioBuffer<float> audio (2, 8 * (int) blockLength);
    audio.clear();
    const auto run = instance->process (audio, blockLength, { { 1, 17, listenId, 1.0 }, { 3, 100, widthId, 150.0 } });

    EXPECT_TRUE (run.processed);
    expectNoAllocationOrLock (run);
    EXPECT_GT (instance->callbackRequests(), 0);

    auto shown = unlit;
    for (int waited = 0; waited < paintDeadlineMs && shown == unlit; waited += 20)
    {
        instance->runEventLoop (20);
       #if JUCE_WINDOWS
        ASSERT_TRUE (redrawEmbeddedWindow (window->handle())); // Wine has no vertical blank (WindowClick.h)
       #endif
        shown = listenButtonColour();
    }

    EXPECT_NE (shown, unlit) << "the editor's listen button shows the host's value";
    EXPECT_TRUE (instance->flush ({}).empty()) << "the host's values are not sent back";
    EXPECT_EQ (instance->value (listenId), 1.0);
    EXPECT_EQ (instance->value (widthId), 150.0);
    instance->extension<clap_plugin_gui> (CLAP_EXT_GUI)->destroy (instance->plugin);
    EXPECT_EQ (instance->threadViolations(), 0);
}

} // namespace
