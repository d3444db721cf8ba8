#pragma once

// The host's side of a hosted editor on screen, for either format: the host's
// document window around the editor the hosted instance created, the windows
// the server has below it, and a fixture with the server's reader and an
// instance.

#include "ScreenReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace sumfloor::host
{

inline constexpr int editorWidth = 620;
inline constexpr int editorHeight = 314;

// The host's window for the plug-in's editor: a document window whose content is
// the editor the hosted instance created.
struct HostWindow
{
    explicit HostWindow (juce::AudioProcessorEditor& editorToShow);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;
    HostWindow& operator= (const HostWindow&) = delete;

    void* nativeWindow() const;

    juce::AudioProcessorEditor& editor;
    juce::DocumentWindow window;
};

bool isEditorSized (juce::Rectangle<int> bounds);

// The windows the server has below the host's (the framework's helper windows of
// 1 x 1 aside).
std::vector<juce::Rectangle<int>> windowsBelow (const ScreenReader& x, const HostWindow& host);

// Opens the hosted instance's editor, which must have its fixed size and not be
// resizable, shows it in a host window for whileShown, then closes it, after
// which the instance must have no editor left.
void showEditor (juce::AudioPluginInstance& hosted, const std::function<void (HostWindow&)>& whileShown);

// Opens the editor at its fixed size in a host window and closes it again, the
// given number of times; returns how many times isShown found the window as it
// must be. After the last, the instance must have no editor left.
int showEditorRepeatedly (juce::AudioPluginInstance& hosted, int openings,
                          const std::function<bool (const HostWindow&)>& isShown);

// A reader of the X server and a hosted instance that createInstance makes.
struct EditorWindowTest : ::testing::Test
{
    explicit EditorWindowTest (std::function<std::unique_ptr<juce::AudioPluginInstance>()> createInstance);

    void SetUp() override;

    ScreenReader x;
    std::unique_ptr<juce::AudioPluginInstance> hosted;

private:
    std::function<std::unique_ptr<juce::AudioPluginInstance>()> create;
};

} // namespace sumfloor::host
