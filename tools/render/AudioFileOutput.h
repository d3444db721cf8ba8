#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sumfloor::render
{

// Writes an audio file so that the target never holds a partial result: the
// samples go to a hidden temporary file beside the target, which is checked and
// renamed over the target only by commit(). Anything not committed is deleted.
class AudioFileOutput
{
public:
    explicit AudioFileOutput (const juce::File& targetFile);

    juce::Result open (juce::AudioFormat& format, double sampleRate, int numChannels,
                       int bitsPerSample, const juce::StringPairArray& metadata, int qualityOptionIndex);

    bool write (const juce::AudioBuffer<float>& buffer);

    juce::Result commit (juce::AudioFormat& format, juce::int64 expectedLength);

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// The checks every output path must pass: not a folder, in a folder that exists,
// and of a file type that the format writes.
juce::Result checkOutputPath (const juce::File& output, juce::AudioFormat& format);

} // namespace sumfloor::render
