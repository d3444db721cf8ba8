/*
 * Gives the editor's standard controls their colours and paints its rotary knobs. The constructor
 * sets the defaults that combo boxes, menus, buttons, text boxes and labels look up, and JUCE
 * calls drawRotarySlider when a rotary slider using this look is painted. A knob's fill colour is
 * set on the slider itself by the editor, not here.
 */
#include "SumfloorEditor.h"

#include "Palette.h"

#include <algorithm>

SumfloorEditor::LookAndFeel::LookAndFeel()
{
    setColour (juce::ComboBox::backgroundColourId, Palette::surface);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accentBlue.darker (0.4f));
    setColour (juce::TextButton::buttonColourId, Palette::surface);
    setColour (juce::TextButton::buttonOnColourId, Palette::accentOrange.darker (0.3f));
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, Palette::textDim);
}

SumfloorEditor::LookAndFeel::~LookAndFeel() = default;

// The knob: a track arc, a value arc in the slider's fill colour from the start
// angle to the value's angle, a body disc and a pointer at the value's angle.
void SumfloorEditor::LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                    float sliderPosProportional, float rotaryStartAngle,
                                                    float rotaryEndAngle, juce::Slider& slider)
{
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    const auto left = (float) x + 6.0f;
    const auto top = (float) y + 6.0f;
    const auto w = std::max (0.0f, (float) width - 12.0f);
    const auto h = std::max (0.0f, (float) height - 12.0f);
    // For an area of 130 by 110 px, w is 118 and h is 98, so the radius is 49 and the centre (65,
    // 55). The arc radius of 46 then keeps the 4 px stroke, which reaches 2 px outward, within the
    // radius.
    const auto radius = std::min (w, h) * 0.5f;
    const auto cx = left + w * 0.5f;
    const auto cy = top + h * 0.5f;
    const auto arcRadius = radius - 3.0f;
    const juce::PathStrokeType arcStroke { 4.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };

    juce::Path track;
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (Palette::outline);
    g.strokePath (track, arcStroke);

    // A position of 0 gives the start angle and 1 the end angle; JUCE measures them clockwise from
    // twelve o'clock.
    const auto toAngle = sliderPosProportional * (rotaryEndAngle - rotaryStartAngle) + rotaryStartAngle;

    juce::Path valueArc;
    valueArc.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, toAngle, true);
    g.setColour (fill);
    g.strokePath (valueArc, arcStroke);

    const auto bodyDiameter = 1.4f * radius;
    g.setColour (Palette::surface);
    g.fillEllipse (cx - bodyDiameter * 0.5f, cy - bodyDiameter * 0.5f, bodyDiameter, bodyDiameter);

    juce::Path pointer;
    // Built pointing up from the origin, so the rotation must come before the move to the centre,
    // or the pointer would swing round the component's corner. With a radius of 49 its tip is 33.3
    // px out, just within the body's 34.3.
    pointer.addRoundedRectangle (-2.0f, -0.68f * radius, 4.0f, 0.36f * radius, 2.0f);
    g.setColour (Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (toAngle).translated (cx, cy));
}
