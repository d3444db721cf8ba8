// The LV2 plug-in's editor as an LV2 host shows it: JUCE's LV2 hosting layer
// embeds the plug-in's X11 UI in the host's window. The server's window tree is
// read back over a connection of its own.
//
// Run under an X server of its own (tests/host/run-with-xvfb.sh).

#include "../host/HostWindow.h"
#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using namespace sumfloor::host;

// Long enough for a loaded machine; a window in place ends the wait at once.
constexpr double embeddingDeadlineMs = 20000.0;

// Runs the message loop until the plug-in's window is in place below the host's:
// the host's content window, the host layer's embedding window and the
// plug-in's own.
std::vector<juce::Rectangle<int>> waitForEmbedding (const ScreenReader& x, const HostWindow& host)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + embeddingDeadlineMs;

    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto windows = windowsBelow (x, host);

        if (windows.size() >= 3 || juce::Time::getMillisecondCounterHiRes() > deadline)
            return windows;
    }
}

bool isEmbeddedAtTheEditorsSize (const std::vector<juce::Rectangle<int>>& windows)
{
    return windows.size() >= 3 && std::all_of (windows.begin(), windows.end(), isEditorSized);
}

struct Lv2Window : EditorWindowTest
{
    Lv2Window() : EditorWindowTest ([] { return sumfloor::lv2::createHostedInstance(); }) {}
};

TEST_F (Lv2Window, EditorOpensInARealWindowWithThePluginsWindowEmbeddedAtItsFixedSize)
{
    showEditor (*hosted, [&] (HostWindow& host)
    {
        const auto windows = waitForEmbedding (x, host);
        EXPECT_GE (windows.size(), 3u);
        EXPECT_TRUE (std::all_of (windows.begin(), windows.end(), isEditorSized));
    });
}

TEST_F (Lv2Window, EditorOpensAndClosesRepeatedly)
{
    constexpr int openings = 8;
    const auto embedded = showEditorRepeatedly (*hosted, openings, [&] (const HostWindow& host)
                                                { return isEmbeddedAtTheEditorsSize (waitForEmbedding (x, host)); });
    EXPECT_EQ (embedded, openings);
}

} // namespace
