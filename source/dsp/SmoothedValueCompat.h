#pragma once

// The framework's value smoother, bridged where the JUCE versions this plug-in
// builds with (7.0.5 up to 8.x) behave differently. Each seam says which
// versions do what; where one form gives the same result on every version, it
// is used on all of them.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace sumfloor::compat
{

// True when a and b are equal within the framework's default tolerance: exact
// equality for non-finite values, else an absolute margin of the smallest normal
// float or a relative margin of one float epsilon of the larger magnitude.
// (juce::approximatelyEqual has this rule from 7.0.6 on; 7.0.5 has none.)
template <typename FloatType>
bool approximatelyEqual (FloatType a, FloatType b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<FloatType>::min()
        || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
}

// A smoother that ignores a target approximately equal to its present one.
// JUCE 7.0.5's setTargetValue starts a new ramp for any target not exactly equal;
// from 7.0.6 on (so in 8.x) it ignores approximately equal ones itself, and the
// check here changes nothing.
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

} // namespace sumfloor::compat
