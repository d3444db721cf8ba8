#pragma once

// Helpers for the editor tests: a processor with an editor made by its own factory,
// access to the editor's child controls by their place in the child order, mouse
// events in editor coordinates, the editor rendered with the software renderer, and
// probes that read pixels of that picture.

#include "common/ProcessorFixture.h"
#include "editor/Palette.h"
#include "editor/SumfloorEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace sumfloor::test
{

// The child order of the editor: the order in which it adds its controls.
enum class Child
{
    freqSlider,
    widthSlider,
    freqLabel,
    widthLabel,
    slopeLabel,
    slopeBox,
    listenButton
};

class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override { openEditor(); }
    void TearDown() override { closeEditor(); }

    // Opens the window the way a host does: the processor's factory makes the
    // editor, and the host shows it.
    void openEditor()
    {
        ASSERT_TRUE (processor.hasEditor());
        editor.reset (dynamic_cast<SumfloorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
    }

    void closeEditor() { editor.reset(); }

    template <typename ComponentType>
    ComponentType& child (Child which)
    {
        auto* component = dynamic_cast<ComponentType*> (editor->getChildComponent ((int) which));
        jassert (component != nullptr);
        return *component;
    }

    juce::Slider& freqSlider() { return child<juce::Slider> (Child::freqSlider); }
    juce::Slider& widthSlider() { return child<juce::Slider> (Child::widthSlider); }
    juce::ComboBox& slopeBox() { return child<juce::ComboBox> (Child::slopeBox); }
    juce::TextButton& listenButton() { return child<juce::TextButton> (Child::listenButton); }

    static juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, position, now, 1, false };
    }

    void press (float x, float y) { editor->mouseDown (mouseEventAt (*editor, { x, y })); }
    void drag (float x, float y) { editor->mouseDrag (mouseEventAt (*editor, { x, y })); }
    void release (float x, float y) { editor->mouseUp (mouseEventAt (*editor, { x, y })); }

    // Publishes readings as the audio thread does and lets the editor's timer tick.
    void tickWithReadings (float in, float out, int ticks)
    {
        processor.widthBelowIn.store (in);
        processor.widthBelowOut.store (out);

        for (int i = 0; i < ticks; ++i)
            editor->timerCallback();
    }

    juce::Image render()
    {
        juce::Image image { juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType() };
        juce::Graphics g { image };
        editor->paintEntireComponent (g, true);
        return image;
    }

    SumfloorProcessor processor;
    std::unique_ptr<SumfloorEditor> editor;
};

// A colour laid over another with the source-over rule, as a translucent fill
// leaves it on an opaque background.
inline juce::Colour blended (juce::Colour background, juce::Colour fill)
{
    const auto alpha = fill.getFloatAlpha();
    const auto mix = [alpha] (juce::uint8 under, juce::uint8 over)
    {
        return (juce::uint8) juce::roundToInt ((float) over * alpha + (float) under * (1.0f - alpha));
    };

    return juce::Colour (mix (background.getRed(), fill.getRed()),
                         mix (background.getGreen(), fill.getGreen()),
                         mix (background.getBlue(), fill.getBlue()));
}

// The rendered colour matches the expected one within the renderer's rounding.
inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true);
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    return colourNear (image.getPixelAt (x, y), expected, tolerance) << " at (" << x << ", " << y << ")";
}

// How far a column is covered by a fill of the given colour over the given
// background, in pixels, summed from y top to y bottom (partly covered edge pixels
// count by their coverage).
inline float coveredHeight (const juce::Image& image, int x, int top, int bottom, juce::Colour background, juce::Colour fill)
{
    const auto span = (float) fill.getGreen() - (float) background.getGreen();
    auto covered = 0.0f;

    for (int y = top; y < bottom; ++y)
        covered += ((float) image.getPixelAt (x, y).getGreen() - (float) background.getGreen()) / span;

    return covered;
}

} // namespace sumfloor::test
