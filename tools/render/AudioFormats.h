#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

namespace sumfloor::render
{

// Registers every format the renderer reads and writes, WAV first: WAV and AIFF
// from the shared code's build of the framework, FLAC and Ogg Vorbis from the
// framework's own codecs built for the renderer alone (see AudioFormats.cpp).
void registerFormats (juce::AudioFormatManager& formats);

// The registered format a reader decodes.
juce::AudioFormat* formatOf (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader);

bool isFlac (const juce::AudioFormat& format);

// Whether the format's encoder loses detail (Ogg Vorbis), so that its samples
// have no integer full scale at which they clip.
bool isLossy (const juce::AudioFormat& format);

// Why the format cannot be written at the sample rate, with the limit and a
// format that holds every rate ("FLAC stores at most 655,350 Hz, not 700,000
// Hz; use --format wav"), or nothing when it can.
std::optional<juce::String> rateRefusal (const juce::AudioFormat& format, double sampleRate);

// How many frames a FLAC file's frames decode to, whatever its header claims, or
// nothing when it cannot be opened as FLAC. Costs one decode of the file.
std::optional<juce::int64> decodableFlacFrames (const juce::File& file);

} // namespace sumfloor::render
