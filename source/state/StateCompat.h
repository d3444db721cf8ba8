#pragma once

// The framework's parameter state, bridged where the JUCE versions this plug-in
// builds with (7.0.5 up to 8.x) behave differently, or where none of them
// behaves as the state codec needs. Each seam says which versions do what.

#include "StateTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace sumfloor::compat
{

inline bool hasChildFor (const juce::ValueTree& tree, const juce::String& parameterID)
{
    for (const auto& child : tree)
        if (child.hasType (state::paramType) && child[state::idProperty].toString() == parameterID)
            return true;

    return false;
}

// replaceState, giving a parameter whose child is missing from the new tree a
// child that holds the parameter's present value. On 7.0.5 and 8.0.6 alike the
// framework keeps such a parameter's value but gives it a child without a
// "value", which the next save writes out only once the parameter changes.
inline void replaceState (juce::AudioProcessorValueTreeState& state, juce::ValueTree newState)
{
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || hasChildFor (newState, ranged->paramID))
            continue;

        juce::ValueTree child { state::paramType };
        child.setProperty (state::idProperty, ranged->paramID, nullptr);
        child.setProperty (state::valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        newState.appendChild (child, nullptr);
    }

    state.replaceState (newState);
}

// Sets a parameter of the state to a normalised value and makes the plain value
// the state keeps (getRawParameterValue) the one that value stands for,
// from (getValue()). JUCE 7.0.5's state takes every new value; JUCE 8's ignores
// one within a float epsilon of its present value, so a step of one float, as
// the exact recall of a restored value needs, would not arrive there.
inline void setValueExactly (juce::RangedAudioParameter& parameter, float normalised, std::atomic<float>& plain)
{
    parameter.setValueNotifyingHost (normalised);
    plain.store (parameter.convertFrom0to1 (parameter.getValue()));
}

} // namespace sumfloor::compat
