#pragma once

#include <juce_core/juce_core.h>

namespace sumfloor::render
{

// Writes a short stereo test file (WAV or AIFF by the file's extension, 24-bit,
// 48 kHz): low tones whose left and right differ in phase and level, so the low
// band is wide, and highs placed left and right.
juce::Result generateTestSignal (const juce::File& output);

} // namespace sumfloor::render
