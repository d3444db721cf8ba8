#pragma once

// What the reliability tests demand of the processor whatever was done to it:
// every parameter holds a value its range allows, the published readings are
// percentages, and audio stays finite; and the state it saves, to compare.

#include "audio/SumfloorProcessor.h"

#include <cmath>
#include <string>

namespace sumfloor::reliability
{
namespace params = sumfloor::params;


// The four plain values the audio thread reads.
struct ParameterValues
{
    float freq = 0.0f, slope = 0.0f, width = 0.0f, listen = 0.0f;

    bool operator== (const ParameterValues& other) const
    {
        return freq == other.freq && slope == other.slope && width == other.width && listen == other.listen;
    }
};

inline ParameterValues readParameters (SumfloorProcessor& processor)
{
    const auto raw = [&] (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); };
    return { raw (params::freq::id), raw (params::slope::id), raw (params::width::id), raw (params::listen::id) };
}

// The state blob the processor saves now.
inline juce::MemoryBlock stateOf (SumfloorProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

inline std::string describe (const ParameterValues& values)
{
    return "freq " + std::to_string (values.freq) + ", slope " + std::to_string (values.slope)
         + ", width " + std::to_string (values.width) + ", listen " + std::to_string (values.listen);
}

inline bool isWholeNumberWithin (float value, float lowest, float highest)
{
    return value >= lowest && value <= highest && std::floor (value) == value;
}

// freq anywhere in 20..500 Hz, slope a choice index 0..2, width a whole
// percentage 0..200, listen 0 or 1; NaN fails every comparison.
inline bool isLegal (const ParameterValues& values)
{
    return values.freq >= 20.0f && values.freq <= 500.0f
        && isWholeNumberWithin (values.slope, 0.0f, 2.0f)
        && isWholeNumberWithin (values.width, 0.0f, 200.0f)
        && (values.listen == 0.0f || values.listen == 1.0f);
}

inline bool isReading (float reading)
{
    return reading >= 0.0f && reading <= 200.0f;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

} // namespace sumfloor::reliability
