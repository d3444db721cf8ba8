#include "FileRenderer.h"

#include "AudioFileOutput.h"

#include "audio/SumfloorProcessor.h"

#include <filesystem>

namespace sumfloor::render
{
namespace
{
constexpr int stereo = 2;

void setParameter (SumfloorProcessor& processor, const char* parameterID, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void applyParameters (SumfloorProcessor& processor, const RenderOptions& options)
{
    if (options.freq)
        setParameter (processor, "freq", *options.freq);

    if (options.slopeIndex)
        setParameter (processor, "slope", (float) *options.slopeIndex);

    if (options.width)
        setParameter (processor, "width", *options.width);

    setParameter (processor, "listen", options.listen ? 1.0f : 0.0f);
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    std::error_code error;
    return std::filesystem::equivalent (a.getFullPathName().toStdString(), b.getFullPathName().toStdString(), error);
}

juce::AudioFormat* formatOf (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader)
{
    for (auto* format : formats)
        if (format->getFormatName() == reader.getFormatName())
            return format;

    return nullptr;
}

juce::Result openInput (juce::AudioFormatManager& formats, const juce::File& input,
                        std::unique_ptr<juce::AudioFormatReader>& reader)
{
    const auto path = input.getFullPathName();

    if (! input.existsAsFile())
        return juce::Result::fail ("cannot read " + path + ": " + (input.isDirectory() ? "it is a folder" : "no such file"));

    reader.reset (formats.createReaderFor (input));

    if (reader == nullptr)
        return juce::Result::fail ("cannot read " + path + ": not a WAV or AIFF file");

    if (reader->numChannels != stereo)
        return juce::Result::fail (path + " has " + juce::String (reader->numChannels)
                                   + (reader->numChannels == 1 ? " channel" : " channels")
                                   + ": Sumfloor is stereo only");

    if (reader->sampleRate <= 0.0)
        return juce::Result::fail (path + " has no valid sample rate");

    return juce::Result::ok();
}

class BlockRenderer
{
public:
    BlockRenderer (const RenderOptions& optionsToUse, juce::AudioFormatReader& source)
        : options (optionsToUse), reader (source), buffer (stereo, optionsToUse.blockSize)
    {
        applyParameters (processor, options);
        processor.setPlayConfigDetails (stereo, stereo, reader.sampleRate, options.blockSize);
        processor.prepareToPlay (reader.sampleRate, options.blockSize);
    }

    juce::Result run (AudioFileOutput& output, const std::atomic<bool>& cancel, const ProgressCallback& progress)
    {
        const auto length = reader.lengthInSamples;

        for (juce::int64 position = 0; position < length; position += options.blockSize)
        {
            if (cancel.load())
                return juce::Result::fail ("interrupted");

            const auto numSamples = (int) juce::jmin ((juce::int64) options.blockSize, length - position);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), stereo, numSamples);

            if (! reader.read (&block, 0, numSamples, position, true, true))
                return juce::Result::fail ("cannot read " + juce::String (numSamples) + " samples at " + juce::String (position));

            processor.processBlock (block, midi);

            if (! output.write (block))
                return juce::Result::fail ("writing the output failed");

            progress ((double) (position + numSamples) / (double) length);
        }

        return juce::Result::ok();
    }

    WidthReadings readings() const
    {
        return { processor.widthBelowIn.load(), processor.widthBelowOut.load() };
    }

private:
    const RenderOptions& options;
    juce::AudioFormatReader& reader;
    SumfloorProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

juce::Result renderFile (const RenderOptions& options, const std::atomic<bool>& cancel,
                         const ProgressCallback& progress, WidthReadings& readings)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto input = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.inputPath));
    const auto outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.outputPath));

    std::unique_ptr<juce::AudioFormatReader> reader;

    if (const auto opened = openInput (formats, input, reader); opened.failed())
        return opened;

    if (isSameFile (input, outputFile))
        return juce::Result::fail ("the output " + outputFile.getFullPathName() + " is the input file");

    auto* format = formatOf (formats, *reader);
    jassert (format != nullptr);

    if (const auto checked = checkOutputPath (outputFile, *format); checked.failed())
        return checked;

    AudioFileOutput output (outputFile);

    if (const auto opened = output.open (*format, reader->sampleRate, stereo, (int) reader->bitsPerSample, reader->metadataValues);
        opened.failed())
        return opened;

    BlockRenderer renderer (options, *reader);

    if (const auto rendered = renderer.run (output, cancel, progress); rendered.failed())
        return rendered;

    readings = renderer.readings();
    return output.commit (*format, reader->lengthInSamples);
}

} // namespace sumfloor::render
