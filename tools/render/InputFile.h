#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sumfloor::render
{

// The rates a file may have: the processor and every writer hold them.
inline constexpr double minSampleRate = 1.0, maxSampleRate = 768000.0;

// Metadata beyond this many entries is not copied: a writer's copy of it can
// grow with the square of its size, and none of it is audio.
inline constexpr int maxMetadataEntries = 256;

// An input opened for rendering.
struct InputFile
{
    std::unique_ptr<juce::AudioFormatReader> reader; // its length cut to the frames the file holds
    juce::int64 claimedFrames = 0;                   // what its header says
    juce::StringArray warnings;                      // what was left out of the output, in words

    bool truncated() const { return reader->lengthInSamples < claimedFrames; }
};

// Opens the input and checks it before any writer sees it: a readable file of
// two channels at 1 Hz to 768 kHz. A WAV header's channel count is read first by
// this code alone, so that the framework's reader never parses a channel layout
// of more than two channels. A file that holds fewer frames than its header
// claims is given the length it holds (WAV and AIFF by where their data ends,
// FLAC by decoding its frames), and its metadata is dropped when it has more
// than maxMetadataEntries entries; both are told in the warnings.
juce::Result openInput (juce::AudioFormatManager& formats, const juce::File& input, InputFile& opened);

} // namespace sumfloor::render
