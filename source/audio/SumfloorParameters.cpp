#include "SumfloorProcessor.h"

namespace
{
juce::String integerWithUnit (float value, const char* unit)
{
    return juce::String (juce::roundToInt ((double) value)) + unit;
}

juce::NormalisableRange<float> freqRange()
{
    juce::NormalisableRange<float> range { 20.0f, 500.0f };
    range.setSkewForCentre (120.0f);
    return range;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SumfloorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "freq", 1 }, "Sumfloor", freqRange(), 120.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("Hz")
            .withStringFromValueFunction ([] (float value, int) { return integerWithUnit (value, " Hz"); })));

    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { "slope", 1 }, "Slope",
        juce::StringArray { "12 dB/oct", "24 dB/oct", "48 dB/oct" }, 1));

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { "width", 1 }, "Width above",
        juce::NormalisableRange<float> { 0.0f, 200.0f, 1.0f }, 100.0f,
        juce::AudioParameterFloatAttributes()
            .withLabel ("%")
            .withStringFromValueFunction ([] (float value, int) { return integerWithUnit (value, " %"); })));

    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { "listen", 1 }, "Listen to removed", false));

    return layout;
}
