#pragma once

// Where the JUCE versions this plug-in builds with (7.0.5 up to 8.x) behave
// differently, or where one of them does not behave as this plug-in needs, the
// difference is bridged here and nowhere else. Each seam says which versions do
// what. Where one form gives the same result on every version, it is used on all
// of them; a version switch is left only where the interface itself differs.

#include "state/StateTree.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <cmath>
#include <cstdint>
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

// replaceState, giving a parameter whose child is missing from the new tree a
// child that holds the parameter's present value. On 7.0.5 and 8.0.6 alike the
// framework keeps such a parameter's value but gives it a child without a
// "value", which the next save writes out only once the parameter changes.
using state::paramType, state::idProperty, state::valueProperty;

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

#if JUCE_MAJOR_VERSION < 8

// JUCE 7 makes fonts from a height and style flags, with the metrics of its own
// typefaces; FontOptions came with 8.0.0.
inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

#else

// JUCE 8's FontOptions default to an empty name and "portable" metrics, which
// size a font differently; the default sans-serif name and the legacy metrics
// are what its own (deprecated) Font (height, styleFlags) gives, the JUCE 7 font.
inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, styleFlags)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
}

#endif

// A graphics context that draws no text and reports a pixel scale of 1. The
// members that differ between versions are given here, the rest by the class
// that derives from it: JUCE 7 has a non-const getPhysicalPixelScaleFactor and
// draws one glyph at a time; JUCE 8's is const, it draws runs of glyphs and
// numbers its frames.
class TextlessGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
#if JUCE_MAJOR_VERSION < 8
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    void drawGlyph (int, const juce::AffineTransform&) override {}
#else
    float getPhysicalPixelScaleFactor() const override { return 1.0f; }
    void drawGlyphs (juce::Span<const std::uint16_t>, juce::Span<const juce::Point<float>>, const juce::AffineTransform&) override {}
    std::uint64_t getFrameId() const override { return 0; }
#endif
};

} // namespace sumfloor::compat
