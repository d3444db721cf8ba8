/*
 * Passes audio through a JUCE format writer into a staged file, which replaces the target only at
 * the end. open() has to succeed before write(), since it makes the writer, and commit() destroys
 * that writer, so no write may follow. Failures come back as a juce::Result, with the staged
 * file's own reason preferred where it has one. The path check stands apart and needs no output
 * object.
 */
#include "AudioFileOutput.h"

namespace sumfloor::render
{

AudioFileOutput::AudioFileOutput (const juce::File& targetFile)
    : target (targetFile),
      staged (targetFile)
{
}

juce::Result AudioFileOutput::open (juce::AudioFormat& format, double sampleRate, int numChannels,
                                    int bitsPerSample, const juce::StringPairArray& metadata, int qualityOptionIndex)
{
    auto stream = staged.createStream();

    if (stream == nullptr)
        return staged.status();

    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, metadata, qualityOptionIndex));

    // The writer takes the stream only on success; after a refusal the local pointer still owns
    // and deletes it.
    if (writer == nullptr)
        return juce::Result::fail ("cannot write " + juce::String (bitsPerSample) + "-bit " + format.getFormatName());

    stream.release(); // now owned by the writer
    return juce::Result::ok();
}

juce::Result AudioFileOutput::write (const juce::AudioBuffer<float>& buffer)
{
    if (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
        return juce::Result::ok();

    // The writer reports only true or false, so the reason comes from the staged file, with a
    // general message when it recorded none.
    const auto reason = staged.status();
    return reason.failed() ? reason : juce::Result::fail ("writing " + target.getFullPathName() + " failed");
}

juce::Result AudioFileOutput::commit (juce::AudioFormat& format, juce::int64 expectedLength, bool overwrite)
{
    writer.reset(); // completes the header and closes the file

    // Asked only after the writer is gone, because completing the header writes too.
    if (const auto written = staged.status(); written.failed())
        return written;

    // Read the header back as well: a writer that failed without a failing
    // write is caught here rather than by the user.
    auto written = staged.file().createInputStream();
    // The reader creation takes over the stream even when it fails, as the true argument has it
    // deleted then.
    std::unique_ptr<juce::AudioFormatReader> check (written != nullptr ? format.createReaderFor (written.release(), true) : nullptr);

    if (check == nullptr || check->lengthInSamples != expectedLength)
        return juce::Result::fail ("could not finish writing " + target.getFullPathName());

    // Closes the staged file before the move, which Windows can refuse for an open file.
    check.reset();
    return staged.commit (overwrite);
}

juce::Result checkOutputPath (const juce::File& output, juce::AudioFormat& format)
{
    const auto path = output.getFullPathName();

    if (output.isDirectory())
        return juce::Result::fail ("cannot write " + path + ": it is a folder");

    if (! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write " + path + ": folder " + output.getParentDirectory().getFullPathName() + " does not exist");

    // Goes by the file name's extension. An existing file passes, since replacing it is decided by
    // commit()'s overwrite.
    if (! format.canHandleFile (output))
        return juce::Result::fail (path + " must be a " + format.getFormatName() + " ("
                                   + format.getFileExtensions().joinIntoString (", ") + ")");

    return juce::Result::ok();
}

} // namespace sumfloor::render
