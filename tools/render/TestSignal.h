#pragma once

#include <juce_core/juce_core.h>

namespace sumfloor::render
{

// Writes a 4-second stereo test file (WAV or AIFF by the file's extension,
// 24-bit, 48 kHz): a low band that is mono for the first 1.5 s and then turns
// wide, as left and right come to differ in phase and level, and highs placed
// left and right throughout. An existing file is replaced only with `overwrite`.
juce::Result generateTestSignal (const juce::File& output, bool overwrite);

} // namespace sumfloor::render
