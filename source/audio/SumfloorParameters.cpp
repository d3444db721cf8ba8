/*
 * Turns the constants of the parameter spec into the framework's parameter objects, which the
 * processor's constructor hands to its parameter state. The order of the add calls sets each
 * parameter's index, so it has to stay the order of params::ids.
 */
#include "SumfloorProcessor.h"

#include "../SumfloorParameterSpec.h"

namespace
{
namespace params = sumfloor::params;

// Rounds the text only: the frequency range has no step, so a value of 119.6 shows as "120 Hz" and
// stays 119.6.
juce::String integerWithUnit (float value, const char* unit)
{
    return juce::String (juce::roundToInt ((double) value)) + unit;
}

juce::NormalisableRange<float> freqRange()
{
    // Unskewed, the middle of 20 to 500 would be 260; the skew puts 120 at normalised 0.5, giving
    // the low frequencies half the travel.
    juce::NormalisableRange<float> range { params::freq::minimum, params::freq::maximum };
    range.setSkewForCentre (params::freq::centre);
    return range;
}

juce::StringArray slopeChoices()
{
    juce::StringArray choices;

    // The index in this list is the plain value that stagesForSlope turns into 1, 2 or 4 stages,
    // so reordering the labels alone would mislabel the filters.
    for (const auto* choice : params::slope::choices)
        choices.add (choice);

    return choices;
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout SumfloorProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { params::freq::id, params::versionHint }, params::freq::name, freqRange(),
        params::freq::defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (params::freq::label)
            .withStringFromValueFunction ([] (float value, int) { return integerWithUnit (value, params::freq::unitSuffix); })));

    layout.add (std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { params::slope::id, params::versionHint }, params::slope::name,
        slopeChoices(), params::slope::defaultIndex));

    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { params::width::id, params::versionHint }, params::width::name,
        juce::NormalisableRange<float> { params::width::minimum, params::width::maximum, params::width::step },
        params::width::defaultValue,
        juce::AudioParameterFloatAttributes()
            .withLabel (params::width::label)
            .withStringFromValueFunction ([] (float value, int) { return integerWithUnit (value, params::width::unitSuffix); })));

    layout.add (std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { params::listen::id, params::versionHint }, params::listen::name,
        params::listen::defaultValue));

    return layout;
}
