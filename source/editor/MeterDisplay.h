#pragma once

#include "Palette.h"

#include <juce_graphics/juce_graphics.h>

// How the low-band width meters show the processor's two published readings:
// a timer loads them a fixed number of times a second, and each tick moves the
// shown values part of the way towards them, so that a reading that jumps
// glides on screen. The editor's meters and the renderer's plot both show the
// readings this way.
namespace sumfloor::meterdisplay
{

// How often the readings are loaded and the meters redrawn.
constexpr int ticksPerSecond = 20;

// The share of the gap to the loaded reading that each tick closes.
constexpr float smoothing = 0.3f;

// The IN meter turns red above this reading, in percent.
constexpr float wideThreshold = 15.0f;

// A pair of low-band width values, percent: the input's and the output's.
struct Widths
{
    float in = 0.0f;
    float out = 0.0f;
};

// The values shown after one more tick that loaded these readings.
inline Widths afterTick (Widths shown, Widths loaded) noexcept
{
    return { shown.in + (loaded.in - shown.in) * smoothing,
             shown.out + (loaded.out - shown.out) * smoothing };
}

// The IN meter's colours, at and below the threshold and above it, and the OUT
// meter's.
inline const juce::Colour inNarrowColour = Palette::accentBlue;
inline const juce::Colour inWideColour = Palette::accentRed;
inline const juce::Colour outColour = Palette::accentOrange;

inline juce::Colour inColour (float shown)
{
    return shown > wideThreshold ? inWideColour : inNarrowColour;
}

// A percentage as the meters write it: whole percent, no space before the sign.
inline juce::String percentText (float value)
{
    return juce::String (juce::roundToInt (value)) + "%";
}

} // namespace sumfloor::meterdisplay
