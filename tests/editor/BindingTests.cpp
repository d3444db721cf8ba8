// The controls bound to their parameters: host changes move the controls, control
// changes reach the parameters, typed text goes through the parameters' own text
// conversion; the timer that smooths the readings and the partial repaint it asks
// for; and a new editor after the window was closed.

#include "EditorFixture.h"

#include <cmath>
#include <stdexcept>
#include <vector>

namespace sumfloor::test
{
namespace
{
namespace params = sumfloor::params;
// Stands in for the window's cached image to record which areas the editor asks
// to have redrawn.
struct RepaintRecorder : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        wholeEditor += 1;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}

    int wholeEditor = 0;
    std::vector<juce::Rectangle<int>> areas;
};

juce::Label& textBoxOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return *label;

    throw std::logic_error ("slider without a text box");
}

// Types into a knob's text box and confirms, as a user does.
void typeInto (juce::Slider& slider, const juce::String& text)
{
    auto& box = textBoxOf (slider);
    box.showEditor();
    auto* field = box.getCurrentTextEditor();
    ASSERT_NE (field, nullptr);
    field->setText (text, false);
    box.hideEditor (false);
}
} // namespace

class BindingTest : public EditorFixture
{
};

TEST_F (BindingTest, ControlsStartAtTheParameterValues)
{
    EXPECT_DOUBLE_EQ (freqSlider().getValue(), 120.0);
    EXPECT_DOUBLE_EQ (widthSlider().getValue(), 100.0);
    EXPECT_EQ (slopeBox().getText(), "24 dB/oct");
    EXPECT_FALSE (listenButton().getToggleState());
    EXPECT_EQ (textBoxOf (freqSlider()).getText(), "120 Hz");
    EXPECT_EQ (textBoxOf (widthSlider()).getText(), "100 %");
}

// The slider attachments give each knob the parameter's range, skew, texts and
// default; the editor sets none of these itself.
TEST_F (BindingTest, KnobsTakeRangeSkewTextsAndDefaultFromTheirParameters)
{
    EXPECT_EQ (freqSlider().getMinimum(), 20.0);
    EXPECT_EQ (freqSlider().getMaximum(), 500.0);
    EXPECT_NEAR (freqSlider().getSkewFactor(), 0.441884577, 1.0e-6);
    EXPECT_EQ (freqSlider().getTextFromValue (121.5), "122 Hz");
    EXPECT_TRUE (freqSlider().isDoubleClickReturnEnabled());
    EXPECT_EQ (freqSlider().getDoubleClickReturnValue(), 120.0);

    EXPECT_EQ (widthSlider().getMinimum(), 0.0);
    EXPECT_EQ (widthSlider().getMaximum(), 200.0);
    EXPECT_EQ (widthSlider().getInterval(), 1.0);
    EXPECT_EQ (widthSlider().getSkewFactor(), 1.0);
    EXPECT_EQ (widthSlider().getTextFromValue (0.0), "0 %");
    EXPECT_EQ (widthSlider().getDoubleClickReturnValue(), 100.0);
}

TEST_F (BindingTest, HostChangesMoveTheControls)
{
    setParameter (processor, params::freq::id, 300.0f);
    setParameter (processor, params::width::id, 37.0f);
    setParameter (processor, params::slope::id, 2.0f);
    setParameter (processor, params::listen::id, 1.0f);

    EXPECT_NEAR (freqSlider().getValue(), 300.0, 1.0e-3);
    EXPECT_DOUBLE_EQ (widthSlider().getValue(), 37.0);
    EXPECT_EQ (slopeBox().getSelectedId(), 3);
    EXPECT_EQ (slopeBox().getText(), "48 dB/oct");
    EXPECT_TRUE (listenButton().getToggleState());

    setParameter (processor, params::slope::id, 0.0f);
    setParameter (processor, params::listen::id, 0.0f);
    EXPECT_EQ (slopeBox().getText(), "12 dB/oct");
    EXPECT_FALSE (listenButton().getToggleState());
}

TEST_F (BindingTest, ControlChangesReachTheParameters)
{
    freqSlider().setValue (250.0, juce::sendNotificationSync);
    widthSlider().setValue (180.0, juce::sendNotificationSync);
    slopeBox().setSelectedId (3, juce::sendNotificationSync);

    EXPECT_NEAR (rawValue (processor, params::freq::id), 250.0f, 1.0e-3f);
    EXPECT_EQ (rawValue (processor, params::width::id), 180.0f);
    EXPECT_EQ (rawValue (processor, params::slope::id), 2.0f);
}

TEST_F (BindingTest, ClickOnListenTogglesButtonAndParameter)
{
    juce::Component& button = listenButton();
    const auto centre = button.getLocalBounds().getCentre().toFloat();

    for (auto expected : { 1.0f, 0.0f })
    {
        button.mouseDown (mouseEventAt (button, centre));
        button.mouseUp (mouseEventAt (button, centre));
        EXPECT_EQ (rawValue (processor, params::listen::id), expected);
        EXPECT_EQ (listenButton().getToggleState(), expected > 0.5f);
    }
}

struct TypedCase
{
    Child knob;
    const char* parameter;
    const char* typed;
    float expected;
    const char* shown;
};

class TypedTextTest : public BindingTest, public ::testing::WithParamInterface<TypedCase>
{
};

// "1e2" tells the parameter's conversion (which reads the exponent) apart from the
// slider's own (which would stop at the "e").
TEST_P (TypedTextTest, TypedTextGoesThroughTheParameterConversion)
{
    auto& knob = child<juce::Slider> (GetParam().knob);
    typeInto (knob, GetParam().typed);

    EXPECT_NEAR (rawValue (processor, GetParam().parameter), GetParam().expected, 1.0e-3f);
    EXPECT_EQ (textBoxOf (knob).getText(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P (
    Texts, TypedTextTest,
    ::testing::Values (TypedCase { Child::freqSlider, params::freq::id, "250 Hz", 250.0f, "250 Hz" },
                       TypedCase { Child::freqSlider, params::freq::id, "1e2", 100.0f, "100 Hz" },
                       TypedCase { Child::freqSlider, params::freq::id, "600 Hz", 500.0f, "500 Hz" },
                       TypedCase { Child::freqSlider, params::freq::id, "lots", 20.0f, "20 Hz" },
                       TypedCase { Child::widthSlider, params::width::id, "150 %", 150.0f, "150 %" },
                       TypedCase { Child::widthSlider, params::width::id, "42.6", 43.0f, "43 %" }));

class TimerTest : public EditorFixture
{
protected:
    // The IN bar's height; the readings used here are above 15, so it is red.
    float inBarHeight() { return coveredHeight (render(), 494, 182, 268, Palette::background, Palette::accentRed); }
};

TEST_F (TimerTest, RunsAtTwentyHertz)
{
    EXPECT_TRUE (editor->isTimerRunning());
    EXPECT_EQ (editor->getTimerInterval(), 50);
}

// A steady reading r is shown as r (1 - 0.7^n) after n ticks; the bar is 86 px for 100 %.
TEST_F (TimerTest, ShownValueClosesThirtyPercentOfTheGapPerTick)
{
    int ticksSoFar = 0;

    for (auto ticks : { 1, 3, 10, 20 })
    {
        tickWithReadings (80.0f, 0.0f, ticks - ticksSoFar);
        ticksSoFar = ticks;
        const auto shown = 80.0f * (1.0f - std::pow (0.7f, (float) ticks));
        EXPECT_NEAR (inBarHeight(), shown / 100.0f * 86.0f, 0.1f) << ticks << " ticks";
    }
}

TEST_F (TimerTest, TickRepaintsOnlyAroundTheMeterPanel)
{
    auto* recorder = new RepaintRecorder();
    editor->setCachedComponentImage (recorder);
    recorder->wholeEditor = 0; // installing it asked for one full repaint

    editor->timerCallback();
    ASSERT_EQ (recorder->areas.size(), 1u);
    EXPECT_EQ (recorder->areas.front(), (juce::Rectangle<int> { 436, 130, 168, 168 }));
    EXPECT_EQ (recorder->wholeEditor, 0);

    setParameter (processor, params::width::id, 150.0f);
    EXPECT_EQ (recorder->wholeEditor, 1);
    setParameter (processor, params::freq::id, 200.0f);
    EXPECT_EQ (recorder->wholeEditor, 2);
    setParameter (processor, params::slope::id, 0.0f);
    EXPECT_EQ (recorder->wholeEditor, 2);

    editor->setCachedComponentImage (nullptr);
}

TEST_F (TimerTest, ReopenedEditorKeepsParametersAndRestartsMetersFromZero)
{
    setParameter (processor, params::freq::id, 300.0f);
    setParameter (processor, params::width::id, 150.0f);
    setParameter (processor, params::slope::id, 0.0f);
    setParameter (processor, params::listen::id, 1.0f);
    const auto freqBefore = rawValue (processor, params::freq::id);
    tickWithReadings (80.0f, 40.0f, 20);
    ASSERT_GT (inBarHeight(), 60.0f);

    closeEditor();
    openEditor();

    EXPECT_NEAR (freqSlider().getValue(), 300.0, 1.0e-3);
    EXPECT_DOUBLE_EQ (widthSlider().getValue(), 150.0);
    EXPECT_EQ (slopeBox().getText(), "12 dB/oct");
    EXPECT_TRUE (listenButton().getToggleState());
    EXPECT_EQ (rawValue (processor, params::freq::id), freqBefore);

    EXPECT_NEAR (inBarHeight(), 0.0f, 0.05f);
    editor->timerCallback();
    EXPECT_NEAR (inBarHeight(), 0.3f * 80.0f / 100.0f * 86.0f, 0.1f);
}

} // namespace sumfloor::test
