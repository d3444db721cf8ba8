/*
 * Draws the editor window and turns presses on the crossover strip into parameter changes.
 * Attachments tie the knobs, slope box and listen button to the processor's parameter state, and
 * painting reads the knobs. A strip drag therefore goes from the mouse through the parameter and
 * its attachment to the knob, whose value change repaints the window. freqToX and xToFreq share
 * one logarithmic axis, so drawing and mouse agree. Separately, a timer pulls the two measured
 * widths from the processor into shown and redraws only the meter panel's area.
 */
#include "SumfloorEditor.h"

#include "MeterDisplay.h"
#include "Palette.h"

#include "../SumfloorParameterSpec.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace params = sumfloor::params;
namespace meterdisplay = sumfloor::meterdisplay;
using meterdisplay::percentText;

// Fixed pixel rows further down follow from these values: the marker bar starts at 52, the grid
// labels stand at 114, 2 px under the strip's end at 56 + 56 = 112, and presses count from 46 to
// 122. Moving the strip means changing those numbers too.
constexpr float stripLeft = 20.0f;
constexpr float stripRightMargin = 20.0f;
constexpr float stripTop = 56.0f;
constexpr float stripHeight = 56.0f;

// The row under the strip where the knobs' and the slope's captions and the
// meter panel begin.
constexpr int controlsTop = 134;
// Must stay the logarithm of the 1000 that xToFreq raises to a power, or the marker would no
// longer land under the mouse.
constexpr float logOfThreeDecades = 6.9077554f; // ln 1000, the axis from the lowest crossover up
constexpr float axisStart = params::freq::minimum;

// Grid frequencies from 50 Hz to 10 kHz, labelled in Hz below 1 kHz and in kHz above.
constexpr float gridFrequencies[] { 50.0f, 100.0f, 200.0f, 500.0f, 1000.0f, 2000.0f, 5000.0f, 10000.0f };

juce::String gridLabel (float freq)
{
    if (freq < 1000.0f)
        return juce::String ((int) freq);

    return juce::String ((int) (freq / 1000.0f)) + "k";
}

void drawSingleLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                     juce::Justification justification)
{
    g.drawText (text, area, justification, true);
}

// One vertical meter: a track of 32 px by height - 16 with a bar rising from its
// bottom for values of 0 to 100 %, the value above the track and the caption below.
void drawMeter (juce::Graphics& g, const juce::String& caption, juce::Colour colour,
                float top, float height, float left, float value)
{
    const auto trackHeight = height - 16.0f;
    const auto bottom = top + trackHeight;

    g.setColour (Palette::background);
    g.fillRoundedRectangle (left, top, 32.0f, trackHeight, 3.0f);

    // Widths can reach 200 %, so the bar is clamped while the text gets the value as it is. At 50
    // a track of 86 px fills by 43 px; at 100 and at 150 it is full.
    const auto fraction = juce::jlimit (0.0f, 1.0f, value / 100.0f);
    const auto barTop = bottom - fraction * trackHeight;
    g.setColour (colour);
    g.fillRoundedRectangle (left, barTop, 32.0f, std::max (0.0f, bottom - barTop), 3.0f);

    g.setColour (Palette::text);
    g.setFont (makeFont (11.5f, true));
    drawSingleLine (g, percentText (value), { left - 14.0f, top - 16.0f, 60.0f, 14.0f }, juce::Justification::centred);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (10.5f, false));
    drawSingleLine (g, caption, { left - 14.0f, bottom + 2.0f, 60.0f, 14.0f }, juce::Justification::centred);
}
} // namespace

SumfloorEditor::SumfloorEditor (SumfloorProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      processorRef (processorToEdit),
      editorLookAndFeel (std::make_unique<LookAndFeel>())
{
    setLookAndFeel (editorLookAndFeel.get());

    for (auto* knob : { &freqSlider, &widthSlider })
    {
        knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 90, 20);
        addAndMakeVisible (*knob);
    }

    freqSlider.setColour (juce::Slider::rotarySliderFillColourId, Palette::accentOrange);
    widthSlider.setColour (juce::Slider::rotarySliderFillColourId, Palette::accentBlue);

    freqSlider.setTooltip ("Everything below this frequency becomes mono");
    widthSlider.setTooltip ("Stereo width of everything above the crossover (100% = unchanged)");

    for (auto* caption : { &freqLabel, &widthLabel, &slopeLabel })
    {
        caption->setFont (makeFont (11.0f, true));
        caption->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*caption);
    }

    // ComboBox reserves ID 0 for no selection, so the IDs start at 1. The items must be in place
    // before the attachment below is made, because it picks the initial entry by its position
    // among them.
    for (size_t index = 0; index < params::slope::choices.size(); ++index)
        slopeBox.addItem (params::slope::choices[index], (int) index + 1);

    addAndMakeVisible (slopeBox);

    listenButton.setClickingTogglesState (true);
    listenButton.setTooltip ("Solo the low stereo content that's being removed");
    addAndMakeVisible (listenButton);

    // Each attachment sets its control to the parameter's present value at once and then keeps the
    // two in step. The class declares them after the controls, so they are destroyed first and do
    // not outlive what they refer to.
    auto& state = processorRef.apvts;
    freqAttachment = std::make_unique<SliderAttachment> (state, params::freq::id, freqSlider);
    widthAttachment = std::make_unique<SliderAttachment> (state, params::width::id, widthSlider);
    slopeAttachment = std::make_unique<ComboBoxAttachment> (state, params::slope::id, slopeBox);
    listenAttachment = std::make_unique<ButtonAttachment> (state, params::listen::id, listenButton);

    // Both values shape the painted strip. Automation arrives here too, since the attachments move
    // the knobs.
    freqSlider.onValueChange = [this] { repaint(); };
    widthSlider.onValueChange = [this] { repaint(); };

    setSize (620, 314);
    startTimerHz (meterdisplay::ticksPerSecond);
}

SumfloorEditor::~SumfloorEditor()
{
    // The look is a member and is destroyed before the Component base, which must not still refer
    // to it by then.
    setLookAndFeel (nullptr);
}

//==============================================================================
juce::Rectangle<float> SumfloorEditor::getDisplayArea() const
{
    return { stripLeft, stripTop, (float) getWidth() - stripLeft - stripRightMargin, stripHeight };
}

juce::Rectangle<float> SumfloorEditor::getMeterArea() const
{
    return { (float) getWidth() - 180.0f, (float) controlsTop, 160.0f, 160.0f };
}

// Equal frequency ratios take equal distances: in a window of 620 px the strip is 580 px wide, so
// a decade takes about 193.3 px. freq must be above zero. Nothing is clamped, so a frequency
// outside the axis lands outside the strip.
float SumfloorEditor::freqToX (float freq) const
{
    return std::log (freq / axisStart) * getDisplayArea().getWidth() / logOfThreeDecades + stripLeft;
}

// The inverse of freqToX within the strip, held to the axis ends outside it. In a window of 620
// px, x = 310 gives t = 290 / 580 = 0.5 and so about 31.6 times axisStart; from x = 600 on the
// result is 1000 times axisStart.
float SumfloorEditor::xToFreq (float x) const
{
    const auto t = (x - stripLeft) / getDisplayArea().getWidth();

    if (t < 0.0f)
        return axisStart;

    return axisStart * std::pow (1000.0f, std::min (t, 1.0f));
}

//==============================================================================
void SumfloorEditor::resized()
{
    freqLabel.setBounds (20, controlsTop, 130, 16);
    freqSlider.setBounds (20, 150, 130, 130);
    widthLabel.setBounds (160, controlsTop, 130, 16);
    widthSlider.setBounds (160, 150, 130, 130);
    slopeLabel.setBounds (300, controlsTop, 50, 16);
    slopeBox.setBounds (300, 154, 100, 26);
    listenButton.setBounds (300, 192, 100, 30);
}

// Each tick moves the shown widths towards the published readings, then redraws
// the meter panel and a 4 px margin around it.
void SumfloorEditor::timerCallback()
{
    shown = meterdisplay::afterTick (shown, { processorRef.widthBelowIn.load(), processorRef.widthBelowOut.load() });
    repaint (getMeterArea().expanded (4.0f).toNearestInt());
}

sumfloor::meterdisplay::Widths SumfloorEditor::getShownWidths() const
{
    return shown;
}

//==============================================================================
void SumfloorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    paintHeader (g);

    const auto freq = (float) freqSlider.getValue();
    const auto width = (float) widthSlider.getValue();
    paintStrip (g, freq, width);
    paintMeterPanel (g, freq);
}

void SumfloorEditor::paintHeader (juce::Graphics& g)
{
    g.setColour (Palette::text);
    g.setFont (makeFont (20.0f, true));
    drawSingleLine (g, "Sumfloor", { 20.0f, 12.0f, 200.0f, 26.0f }, juce::Justification::centredLeft);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (11.0f, false));
    drawSingleLine (g, "Quintmere", { (float) getWidth() - 220.0f, 12.0f, 200.0f, 26.0f },
                    juce::Justification::centredRight);
}

// The strip with its mono and stereo regions, grid, band labels, marker and outline.
void SumfloorEditor::paintStrip (juce::Graphics& g, float freq, float width)
{
    const auto display = getDisplayArea();
    const auto xF = freqToX (freq);
    // The min and max keep both rectangles from getting a negative width if the marker falls
    // outside the strip.
    const juce::Rectangle<float> mono { std::min (stripLeft, xF), stripTop, std::max (0.0f, xF - stripLeft), stripHeight };
    const juce::Rectangle<float> stereo { xF, stripTop, std::max (0.0f, display.getRight() - xF), stripHeight };

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (display, 4.0f);

    g.setColour (Palette::accentOrange.withAlpha (0.22f));
    g.fillRect (mono);

    // The tint follows the width: alpha 0.08 at 0 %, 0.20 at 100 % and 0.32 from 200 % up.
    g.setColour (Palette::accentBlue.withAlpha (0.08f + 0.12f * std::min (width / 100.0f, 2.0f)));
    g.fillRect (stereo);

    paintGrid (g);

    g.setFont (makeFont (12.0f, true));
    g.setColour (Palette::accentOrange);
    // The label is left out where it has no room: on a strip of 580 px, 46 px stands for a
    // crossover about 1.73 times the axis start.
    if (xF - stripLeft > 46.0f)
        drawSingleLine (g, "MONO", { mono.getX() + 6.0f, stripTop, std::max (0.0f, mono.getWidth() - 12.0f), stripHeight },
                        juce::Justification::centredLeft);

    g.setColour (Palette::accentBlue);
    const auto stereoText = width == 100.0f ? juce::String ("STEREO")
                                                               : "STEREO " + percentText (width);
    drawSingleLine (g, stereoText, { xF + 8.0f, stripTop, std::max (0.0f, stereo.getWidth() - 16.0f), stripHeight },
                    juce::Justification::centredRight);

    paintMarker (g, xF);

    g.setColour (Palette::outline);
    g.drawRoundedRectangle (display, 4.0f, 1.0f);
}

void SumfloorEditor::paintGrid (juce::Graphics& g)
{
    g.setFont (makeFont (10.5f, false));

    for (auto gridFreq : gridFrequencies)
    {
        const auto gx = freqToX (gridFreq);
        g.setColour (Palette::grid);
        g.drawVerticalLine (juce::roundToInt (gx), stripTop, stripTop + stripHeight);
        g.setColour (Palette::textDim);
        drawSingleLine (g, gridLabel (gridFreq), { gx - 20.0f, 114.0f, 40.0f, 14.0f }, juce::Justification::centred);
    }
}

// A bar 3 px wide standing 4 px out above and below the strip, with a handle on top.
void SumfloorEditor::paintMarker (juce::Graphics& g, float xF)
{
    g.setColour (Palette::text);
    g.fillRect (xF - 1.5f, 52.0f, 3.0f, 64.0f);
    g.fillRoundedRectangle (xF - 7.0f, 48.0f, 14.0f, 10.0f, 3.0f);
}

void SumfloorEditor::paintMeterPanel (juce::Graphics& g, float freq)
{
    const auto panel = getMeterArea();

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (panel, 6.0f);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (11.0f, true));
    drawSingleLine (g, "WIDTH BELOW " + juce::String (juce::roundToInt (freq)) + " Hz",
                    panel.withHeight (24.0f), juce::Justification::centred);

    const auto W = (float) getWidth();
    // In a window of 620 px the tracks start at x = 478 and 530, which leaves 38 px on either side
    // within the panel and 20 px between them.
    drawMeter (g, "IN", meterdisplay::inColour (shown.in), 182.0f, 102.0f, W - 142.0f, shown.in);
    drawMeter (g, "OUT", meterdisplay::outColour, 182.0f, 102.0f, W - 90.0f, shown.out);
}

//==============================================================================
juce::RangedAudioParameter* SumfloorEditor::findFreqParameter() const
{
    return processorRef.apvts.getParameter (params::freq::id);
}

// A press on the strip, or up to 10 px above or below it, starts a crossover drag.
void SumfloorEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto px = event.position.x;
    const auto py = event.position.y;
    const auto hitsStrip = px >= stripLeft && py >= 46.0f
                        && px < stripLeft + std::max (0.0f, getDisplayArea().getWidth()) && py < 122.0f;

    // Set on every press, so that mouseDrag and mouseUp ignore a drag that began elsewhere in the
    // window.
    draggingCrossover = hitsStrip;

    if (! hitsStrip)
        return;

    // The gesture must be open before the first value change, so that the host can treat the whole
    // drag as one edit; mouseUp closes it.
    if (auto* freq = findFreqParameter())
        freq->beginChangeGesture();

    // Handling the press as a drag makes the marker jump to the pointer without waiting for a
    // movement.
    mouseDrag (event);
}

void SumfloorEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (! draggingCrossover)
        return;

    auto* freq = findFreqParameter();

    if (freq == nullptr)
        return;

    // The pointer may leave the strip during a drag, and xToFreq then holds it to the axis. The
    // axis runs to 1000 times the minimum whatever the parameter's maximum is, so that limit is
    // applied as well.
    const auto pointed = xToFreq (event.position.x);
    const auto crossover = pointed < params::freq::minimum ? params::freq::minimum : std::min (pointed, params::freq::maximum);
    freq->setValueNotifyingHost (freq->convertTo0to1 (crossover));
}

void SumfloorEditor::mouseUp (const juce::MouseEvent&)
{
    // Only a press that started a crossover drag may end the gesture.
    if (draggingCrossover)
        if (auto* freq = findFreqParameter())
            freq->endChangeGesture();

    draggingCrossover = false;
}
