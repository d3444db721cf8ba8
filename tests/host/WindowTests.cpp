// The hosted plug-in's editor in a real top-level window on an X server, as a
// host shows it: the host's VST3 editor window embeds the plug-in's own X
// window, which the plug-in paints itself. The server's copy of the window is
// read back with XGetImage, so the probes see what a user would see.
//
// Run under an X server of its own (run-with-xvfb.sh). With the environment
// variable SUMFLOOR_HOST_SCREENSHOT set to a file name, the first capture is
// also written there as a PNG, for a person to look at.

#include "HostWindow.h"
#include "HostedPlugin.h"
#include "PaintedEditor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <thread>

namespace
{
using namespace sumfloor::host;

// Long enough for a loaded machine; a window that has painted ends the wait at once.
constexpr double paintDeadlineMs = 20000.0;

// The editor's area of the host's window as it is on screen.
juce::Image captureEditor (const ScreenReader& x, const HostWindow& host)
{
    const auto& window = host.window;
    const auto origin = window.getLocalPoint (&host.editor, juce::Point<int>());
    const auto whole = x.capture (host.nativeWindow(), window.getWidth(), window.getHeight());
    return whole.isValid() ? whole.getClippedImage ({ origin.x, origin.y, host.editor.getWidth(), host.editor.getHeight() })
                                 .createCopy()
                           : juce::Image();
}

// Runs the message loop until the window shows the painted editor.
juce::Image waitForPaint (const ScreenReader& x, const HostWindow& host)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + paintDeadlineMs;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto image = captureEditor (x, host);

        if (showsThePaintedEditor (image))
            return image;
    }

    return captureEditor (x, host);
}

void saveScreenshotIfAsked (const juce::Image& image)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("SUMFLOOR_HOST_SCREENSHOT", {});

    if (path.isEmpty())
        return;

    juce::File file (path);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct HostWindowTest : EditorWindowTest
{
    HostWindowTest() : EditorWindowTest (createHostedInstance) {}
};

TEST_F (HostWindowTest, EditorPaintsInARealWindowAtItsFixedSize)
{
    showEditor (*hosted, [&] (HostWindow& host)
    {
        const auto shown = waitForPaint (x, host);
        saveScreenshotIfAsked (shown);
        ASSERT_TRUE (showsThePaintedEditor (shown));

        EXPECT_TRUE (showsTheMonoRegionTint (shown));

        // The plug-in's own window, and the host's window it is embedded in, have
        // the editor's size.
        const auto windows = windowsBelow (x, host);
        EXPECT_GE (windows.size(), 2u);
        EXPECT_TRUE (std::all_of (windows.begin(), windows.end(), isEditorSized));

        // The host tries to make it larger. Its own frame grows, but the plug-in's
        // window keeps its size and the area beyond it is the host's (black).
        host.editor.setSize (editorWidth + 180, editorHeight + 86);
        const auto resized = waitForPaint (x, host);
        ASSERT_EQ (resized.getWidth(), editorWidth + 180);
        ASSERT_TRUE (showsThePaintedEditor (resized));
        EXPECT_TRUE (isColour (resized, editorWidth + 90, editorHeight + 40, juce::Colours::black));
        EXPECT_TRUE (isColour (resized, editorWidth - 5, editorHeight - 4, background));

        const auto windowsAfter = windowsBelow (x, host);
        EXPECT_GE (windowsAfter.size(), 2u);
        EXPECT_TRUE (std::all_of (windowsAfter.begin(), windowsAfter.end(), isEditorSized));
    });
}

// Processes noise through the hosted instance on a thread of its own until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instance) : hosted (instance), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;

        if (thread.joinable())
            thread.join();
    }

    std::int64_t blocks = 0, nonFiniteBlocks = 0; // read after stop()

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running)
        {
            fillWithNoise (buffer, blocks + 1, 0.5f);
            hosted.processBlock (buffer, midi);
            nonFiniteBlocks += allFinite (buffer) ? 0 : 1;
            ++blocks;
        }
    }

    juce::AudioPluginInstance& hosted;
    std::atomic<bool> running { true };
    std::thread thread;
};

TEST_F (HostWindowTest, EditorOpensAndClosesRepeatedlyWhileAudioRuns)
{
    constexpr int openings = 20;
    hosted->setRateAndBufferSizeDetails (48000.0, 256);
    hosted->prepareToPlay (48000.0, 256);

    AudioThread audio (*hosted);
    const auto painted = showEditorRepeatedly (*hosted, openings, [&] (const HostWindow& host)
                                               { return showsThePaintedEditor (waitForPaint (x, host)); });

    audio.stop();
    hosted->releaseResources();

    EXPECT_EQ (painted, openings);
    EXPECT_GT (audio.blocks, 0);
    EXPECT_EQ (audio.nonFiniteBlocks, 0);
    std::cout << "[ figures  ] " << openings << " editor openings, " << audio.blocks << " blocks processed meanwhile\n";
}

} // namespace
