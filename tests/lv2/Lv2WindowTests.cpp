// The LV2 plug-in's editor as an LV2 host shows it: JUCE's LV2 hosting layer
// embeds the plug-in's X11 UI in the host's window. The server's window tree is
// read back over a connection of its own.
//
// Run under an X server of its own (tests/host/run-with-xvfb.sh).

#include "../host/ScreenReader.h"
#include "Lv2Host.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using sumfloor::host::ScreenReader;

constexpr int editorWidth = 620;
constexpr int editorHeight = 314;

// Long enough for a loaded machine; a window in place ends the wait at once.
constexpr double embeddingDeadlineMs = 20000.0;

// The host's window for the editor the hosted instance created.
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow)
        : editor (editorToShow), window ("Sumfloor", juce::Colours::darkgrey, 0)
    {
        window.setUsingNativeTitleBar (false);
        window.setTitleBarHeight (24);
        window.setContentNonOwned (&editor, true);
        window.setTopLeftPosition (40, 40);
        window.setVisible (true);
    }

    juce::AudioProcessorEditor& editor;
    juce::DocumentWindow window;
};

struct Lv2Window : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (x.isConnected()) << "no X server: run under run-with-xvfb.sh";
        hosted = sumfloor::lv2::createHostedInstance();
        ASSERT_NE (hosted, nullptr);
    }

    ScreenReader x;
    std::unique_ptr<juce::AudioPluginInstance> hosted;
};

// The windows the server has below the host's: the host layer's embedding
// windows and the plug-in's own, each at the editor's size (helper windows of
// 1 x 1 aside).
std::vector<juce::Rectangle<int>> editorWindowsBelow (const ScreenReader& x, const HostWindow& host)
{
    auto* peer = host.window.getPeer();
    auto found = peer != nullptr ? x.viewableDescendants (peer->getNativeHandle()) : std::vector<juce::Rectangle<int>> {};
    found.erase (std::remove_if (found.begin(), found.end(), [] (auto r) { return r.getWidth() * r.getHeight() <= 1; }),
                 found.end());
    return found;
}

bool isEditorSized (juce::Rectangle<int> r)
{
    return r.getWidth() == editorWidth && r.getHeight() == editorHeight;
}

// Runs the message loop until the plug-in's window is in place below the host's.
std::vector<juce::Rectangle<int>> waitForEmbedding (const ScreenReader& x, const HostWindow& host)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + embeddingDeadlineMs;

    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto windows = editorWindowsBelow (x, host);

        if (windows.size() >= 3 || juce::Time::getMillisecondCounterHiRes() > deadline)
            return windows;
    }
}

TEST_F (Lv2Window, EditorOpensInARealWindowWithThePluginsWindowEmbeddedAtItsFixedSize)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);
    EXPECT_FALSE (editor->isResizable());

    {
        HostWindow host (*editor);
        const auto windows = waitForEmbedding (x, host);

        // The host's content window, the host layer's embedding window and the
        // plug-in's own window.
        EXPECT_GE (windows.size(), 3u);
        EXPECT_TRUE (std::all_of (windows.begin(), windows.end(), isEditorSized));
    }

    editor.reset();
    EXPECT_EQ (hosted->getActiveEditor(), nullptr);
}

TEST_F (Lv2Window, EditorOpensAndClosesRepeatedly)
{
    constexpr int openings = 8;
    int embedded = 0;

    for (int i = 0; i < openings; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (hosted->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << i;
        HostWindow host (*editor);
        const auto windows = waitForEmbedding (x, host);
        embedded += windows.size() >= 3 && std::all_of (windows.begin(), windows.end(), isEditorSized) ? 1 : 0;
    }

    EXPECT_EQ (embedded, openings);
    EXPECT_EQ (hosted->getActiveEditor(), nullptr);
}

} // namespace
