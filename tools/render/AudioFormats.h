#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace sumfloor::render
{

// Registers every format the renderer reads and writes, WAV first: WAV and AIFF
// from the shared code's build of the framework, FLAC and Ogg Vorbis from the
// framework's own codecs built for the renderer alone (see AudioFormats.cpp).
void registerFormats (juce::AudioFormatManager& formats);

} // namespace sumfloor::render
