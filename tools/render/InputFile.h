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

class CountingInputStream;

// An input opened for rendering.
class InputFile
{
public:
    // Reads the block at the position and returns how many of its frames the
    // file holds, or -1 when the reader fails. Frames past those, which the
    // reader fills with silence, are not the file's: a WAV or AIFF file that ends
    // before its header says is found out here, its length cut to what it holds.
    int read (juce::AudioBuffer<float>& block, juce::int64 position);

    // Whether the file holds fewer frames than its header claims.
    bool truncated() const { return reader->lengthInSamples < claimedFrames; }

    // What was left out, one line each: the frames its header claims beyond those
    // it holds, and metadata not copied.
    juce::StringArray warnings() const;

    std::unique_ptr<juce::AudioFormatReader> reader; // its length cut to the frames the file holds, where known

private:
    friend juce::Result openInput (juce::AudioFormatManager&, const juce::File&, InputFile&);

    juce::String path;
    CountingInputStream* stream = nullptr; // the reader's
    bool countsBytes = false;              // the reader reads each frame's bytes straight from the file
    juce::int64 claimedFrames = 0;         // what its header says
    int metadataEntriesDropped = 0;
};

// Opens the input and checks it before any writer sees it: a readable file of
// two channels at 1 Hz to 768 kHz, WAV and AIFF of 8, 16, 24 or 32-bit samples.
// The headers of WAV and AIFF files are read first by this code alone, where the
// framework's readers would misread them (see checkHeader). A WAV or AIFF file
// is given no more frames than its data chunk holds, and where that chunk claims
// more than the file holds, those up to a known chunk that follows the audio or
// to the file's last whole frame (see framesHeld); a FLAC file whose header
// claims more frames than its frames decode to is given the length they decode
// to. Metadata of more than maxMetadataEntries entries is dropped.
juce::Result openInput (juce::AudioFormatManager& formats, const juce::File& input, InputFile& opened);

} // namespace sumfloor::render
