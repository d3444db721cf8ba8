#include "HostWindow.h"

#include <algorithm>

namespace sumfloor::host
{
namespace
{
// The editor the hosted instance creates, at its fixed size; null after a
// failure of the calling test.
std::unique_ptr<juce::AudioProcessorEditor> openEditor (juce::AudioPluginInstance& hosted)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (hosted.createEditorIfNeeded());

    if (editor == nullptr)
    {
        ADD_FAILURE() << "the hosted instance created no editor";
        return nullptr;
    }

    EXPECT_EQ (editor->getWidth(), editorWidth);
    EXPECT_EQ (editor->getHeight(), editorHeight);
    return editor;
}
} // namespace

HostWindow::HostWindow (juce::AudioProcessorEditor& editorToShow)
    : editor (editorToShow),
      window ("Sumfloor", juce::Colours::darkgrey, 0)
{
    window.setUsingNativeTitleBar (false);
    window.setTitleBarHeight (24);
    window.setContentNonOwned (&editor, true);
    window.setTopLeftPosition (40, 40);
    window.setVisible (true);
}

// The host layer's X embedding answers the plug-in window's configure events with
// calls it posts to the message loop and does not cancel when it is destroyed:
// they run here, while it still exists, and not in the next test's loop.
HostWindow::~HostWindow()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
}

void* HostWindow::nativeWindow() const
{
    auto* peer = window.getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

bool isEditorSized (juce::Rectangle<int> bounds)
{
    return bounds.getWidth() == editorWidth && bounds.getHeight() == editorHeight;
}

std::vector<juce::Rectangle<int>> windowsBelow (const ScreenReader& x, const HostWindow& host)
{
    auto* native = host.nativeWindow();
    auto found = native != nullptr ? x.viewableDescendants (native) : std::vector<juce::Rectangle<int>> {};
    found.erase (std::remove_if (found.begin(), found.end(), [] (auto r) { return r.getWidth() * r.getHeight() <= 1; }),
                 found.end());
    return found;
}

void showEditor (juce::AudioPluginInstance& hosted, const std::function<void (HostWindow&)>& whileShown)
{
    auto editor = openEditor (hosted);
    ASSERT_NE (editor, nullptr);
    // What the host's editor reports; whether the plug-in's view lets the host
    // resize it shows when the host tries.
    EXPECT_FALSE (editor->isResizable());

    {
        HostWindow host (*editor);
        ASSERT_NE (host.nativeWindow(), nullptr);
        whileShown (host);
    }

    editor.reset();
    EXPECT_EQ (hosted.getActiveEditor(), nullptr);
}

int showEditorRepeatedly (juce::AudioPluginInstance& hosted, int openings,
                          const std::function<bool (const HostWindow&)>& isShown)
{
    int shown = 0;

    for (int i = 0; i < openings; ++i)
    {
        SCOPED_TRACE ("opening " + std::to_string (i));
        const auto editor = openEditor (hosted);

        if (editor == nullptr)
            break;

        const HostWindow host (*editor);
        shown += isShown (host) ? 1 : 0;
    }

    EXPECT_EQ (hosted.getActiveEditor(), nullptr);
    return shown;
}

EditorWindowTest::EditorWindowTest (std::function<std::unique_ptr<juce::AudioPluginInstance>()> createInstance)
    : create (std::move (createInstance))
{
}

void EditorWindowTest::SetUp()
{
    ASSERT_TRUE (x.isConnected()) << "no X server: run under run-with-xvfb.sh";
    hosted = create();
    ASSERT_NE (hosted, nullptr);
}

} // namespace sumfloor::host
