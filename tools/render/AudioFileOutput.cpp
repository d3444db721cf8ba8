#include "AudioFileOutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sumfloor::render
{

AudioFileOutput::AudioFileOutput (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

juce::Result AudioFileOutput::open (juce::AudioFormat& format, double sampleRate, int numChannels,
                                    int bitsPerSample, const juce::StringPairArray& metadata, int qualityOptionIndex)
{
    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage());

    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, metadata, qualityOptionIndex));

    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + juce::String (bitsPerSample) + "-bit " + format.getFormatName());

    stream.release(); // now owned by the writer
    return juce::Result::ok();
}

bool AudioFileOutput::write (const juce::AudioBuffer<float>& buffer)
{
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::Result AudioFileOutput::commit (juce::AudioFormat& format, juce::int64 expectedLength)
{
    const auto failure = juce::Result::fail ("could not finish writing " + target.getFullPathName());

    writer.reset(); // completes the header and closes the file

    // Read the header back, so that a disk that filled up or a stream that failed
    // silently is caught here rather than by the user.
    auto written = temporary.getFile().createInputStream();

    if (written == nullptr)
        return failure;

    std::unique_ptr<juce::AudioFormatReader> check (format.createReaderFor (written.release(), true));

    if (check == nullptr || check->lengthInSamples != expectedLength)
        return failure;

    check.reset();

    // rename() replaces an existing target in one step.
    if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + juce::String (std::strerror (errno)));

    return juce::Result::ok();
}

juce::Result checkOutputPath (const juce::File& output, juce::AudioFormat& format)
{
    const auto path = output.getFullPathName();

    if (output.isDirectory())
        return juce::Result::fail ("cannot write " + path + ": it is a folder");

    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + path + ": folder " + output.getParentDirectory().getFullPathName() + " does not exist");

    if (! format.canHandleFile (output))
        return juce::Result::fail (path + " must be a " + format.getFormatName() + " ("
                                   + format.getFileExtensions().joinIntoString (", ") + ")");

    return juce::Result::ok();
}

} // namespace sumfloor::render
