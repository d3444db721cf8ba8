#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace sumfloor::clap
{

// The editor in the host's window: the processor's editor as the child of a
// window of the host's size, scaled by the host's scale.
class EditorWindow final : public juce::Component
{
public:
    EditorWindow (juce::AudioProcessor& processor, double scale)
        : editor (processor.createEditorIfNeeded())
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setScale (scale);
    }

    ~EditorWindow() override
    {
        if (editor != nullptr)
            editor->processor.editorBeingDeleted (editor.get());
    }

    void setScale (double scale)
    {
        editor->setScaleFactor ((float) scale);
        const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());
        setSize (bounds.getWidth(), bounds.getHeight());
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

private:
    const std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace sumfloor::clap
