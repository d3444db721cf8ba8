#pragma once

#include "../audio/SumfloorProcessor.h"
#include "MeterDisplay.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The plug-in's fixed-size window: the crossover strip with its draggable marker,
// the crossover and width knobs, the slope selector, the listen switch and the
// two low-band width meters, which a timer feeds from the processor.
class SumfloorEditor : public juce::AudioProcessorEditor,
                       public juce::Timer
{
public:
    // The editor's flat dark style: recoloured standard controls and its own knob.
    class LookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LookAndFeel();
        ~LookAndFeel() override;

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                               float sliderPosProportional, float rotaryStartAngle,
                               float rotaryEndAngle, juce::Slider& slider) override;
    };

    explicit SumfloorEditor (SumfloorProcessor& processorToEdit);
    ~SumfloorEditor() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    juce::Rectangle<float> getDisplayArea() const;
    juce::Rectangle<float> getMeterArea() const;
    float freqToX (float freq) const;
    float xToFreq (float x) const;

    // The low-band widths the meters show at present.
    sumfloor::meterdisplay::Widths getShownWidths() const;

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ComboBoxAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    void paintHeader (juce::Graphics& g);
    void paintStrip (juce::Graphics& g, float freq, float width);
    void paintGrid (juce::Graphics& g);
    void paintMarker (juce::Graphics& g, float xF);
    void paintMeterPanel (juce::Graphics& g, float freq);
    juce::RangedAudioParameter* findFreqParameter() const;

    SumfloorProcessor& processorRef;
    std::unique_ptr<LookAndFeel> editorLookAndFeel;

    juce::Slider freqSlider;
    juce::Slider widthSlider;
    juce::Label freqLabel { {}, "SUMFLOOR" };
    juce::Label widthLabel { {}, "WIDTH ABOVE" };
    juce::Label slopeLabel { {}, "SLOPE" };
    juce::ComboBox slopeBox { {} };
    juce::TextButton listenButton { "Listen" };

    std::unique_ptr<SliderAttachment> freqAttachment;
    std::unique_ptr<SliderAttachment> widthAttachment;
    std::unique_ptr<ComboBoxAttachment> slopeAttachment;
    std::unique_ptr<ButtonAttachment> listenAttachment;

    sumfloor::meterdisplay::Widths shown;
    bool draggingCrossover = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SumfloorEditor)
};
