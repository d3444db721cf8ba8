#pragma once

// Where the JUCE on the build machine behaves differently from the framework
// behaviour this plug-in is designed around, the difference is bridged here and
// nowhere else. Each seam is chosen at compile time on JUCE_MAJOR_VERSION, so a
// newer JUCE uses its own classes directly.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <limits>

namespace sumfloor::compat
{

// True when a and b are equal within the framework's default tolerance: exact
// equality for non-finite values, else an absolute margin of the smallest normal
// float or a relative margin of one float epsilon of the larger magnitude.
template <typename FloatType>
bool approximatelyEqual (FloatType a, FloatType b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<FloatType>::min()
        || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
}

#if JUCE_MAJOR_VERSION < 8

// JUCE 7 starts a new ramp for any target that is not exactly equal to the
// present one; this smoother ignores targets that are approximately equal.
template <typename FloatType, typename SmoothingType>
class SmoothedValue : public juce::SmoothedValue<FloatType, SmoothingType>
{
public:
    using juce::SmoothedValue<FloatType, SmoothingType>::SmoothedValue;

    void setTargetValue (FloatType newValue) noexcept
    {
        if (approximatelyEqual (newValue, this->getTargetValue()))
            return;

        juce::SmoothedValue<FloatType, SmoothingType>::setTargetValue (newValue);
    }
};

// JUCE 7's replaceState resets a parameter whose child is missing from the new
// tree to its default. Giving the tree a child with the present value for each
// such parameter first makes it keep that value instead.
inline const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

inline bool hasChildFor (const juce::ValueTree& tree, const juce::String& parameterID)
{
    for (const auto& child : tree)
        if (child.hasType (paramType) && child[idProperty].toString() == parameterID)
            return true;

    return false;
}

inline void replaceState (juce::AudioProcessorValueTreeState& state, juce::ValueTree newState)
{

    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || hasChildFor (newState, ranged->paramID))
            continue;

        juce::ValueTree child { paramType };
        child.setProperty (idProperty, ranged->paramID, nullptr);
        child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        newState.appendChild (child, nullptr);
    }

    state.replaceState (newState);
}

inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

#else

template <typename FloatType, typename SmoothingType>
using SmoothedValue = juce::SmoothedValue<FloatType, SmoothingType>;

inline void replaceState (juce::AudioProcessorValueTreeState& state, const juce::ValueTree& newState)
{
    state.replaceState (newState);
}

inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (height, styleFlags));
}

#endif

} // namespace sumfloor::compat
