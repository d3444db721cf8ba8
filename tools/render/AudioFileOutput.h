#pragma once

#include "StagedFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace sumfloor::render
{

// Writes an audio file so that the target never holds a partial result: the
// samples go to a staged file beside the target, which commit() checks and moves
// onto the target. Anything not committed is removed.
class AudioFileOutput
{
public:
    explicit AudioFileOutput (const juce::File& targetFile);

    juce::Result open (juce::AudioFormat& format, double sampleRate, int numChannels,
                       int bitsPerSample, const juce::StringPairArray& metadata, int qualityOptionIndex);

    bool writesFloatingPoint() const { return writer->isFloatingPoint(); }

    // Fails with the system's reason when a write did not reach the file.
    juce::Result write (const juce::AudioBuffer<float>& buffer);

    // Completes the file, checks that every write and the close succeeded and
    // that the header holds the expected length, flushes it to the disk (checked)
    // and moves it onto the target (replacing an existing one only with
    // `overwrite`).
    juce::Result commit (juce::AudioFormat& format, juce::int64 expectedLength, bool overwrite);

private:
    juce::File target;
    StagedFile staged;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

// The checks every output path must pass: not a folder, in a folder that exists,
// and of a file type that the format writes.
juce::Result checkOutputPath (const juce::File& output, juce::AudioFormat& format);

} // namespace sumfloor::render
