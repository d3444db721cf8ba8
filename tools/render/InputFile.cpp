#include "InputFile.h"

#include "AudioFormats.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <optional>
#include <utility>

namespace sumfloor::render
{
// The file's stream, counting the bytes that reads asked for beyond its end.
class CountingInputStream : public juce::InputStream
{
public:
    explicit CountingInputStream (std::unique_ptr<juce::InputStream> sourceStream) : source (std::move (sourceStream)) {}

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto got = source->read (destBuffer, maxBytesToRead);
        missing += maxBytesToRead - juce::jmax (0, got);
        return got;
    }

    juce::int64 takeMissingBytes() { return std::exchange (missing, 0); }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 missing = 0;
};

namespace
{
constexpr int stereo = 2;

juce::String channelsRefusal (const juce::File& input, int channels)
{
    return input.getFullPathName() + " has " + juce::String (channels) + (channels == 1 ? " channel" : " channels")
         + ": Sumfloor is stereo only";
}

// The channel count in a RIFF, RF64 or BW64 WAVE file's "fmt " chunk, or nothing
// for any other file or one whose chunks end before it.
std::optional<int> wavChannelCount (const juce::File& input)
{
    juce::FileInputStream stream (input);
    char id[4];

    const auto readId = [&] { return stream.read (id, 4) == 4; };
    const auto is = [&] (const char* name) { return std::memcmp (id, name, 4) == 0; };

    if (! stream.openedOk() || ! readId() || ! (is ("RIFF") || is ("RF64") || is ("BW64")))
        return std::nullopt;

    stream.skipNextBytes (4);

    if (! readId() || ! is ("WAVE"))
        return std::nullopt;

    // A bounded walk: the "fmt " chunk comes among the first few.
    for (int chunk = 0; chunk < 64 && readId(); ++chunk)
    {
        const auto size = (juce::int64) (juce::uint32) stream.readInt();

        if (is ("fmt "))
        {
            stream.skipNextBytes (2); // the format tag
            return stream.isExhausted() ? std::nullopt : std::optional<int> ((juce::uint16) stream.readShort());
        }

        stream.skipNextBytes (size + (size & 1));
    }

    return std::nullopt;
}

// A rate in whole hertz where it has a whole part, as files state them.
juce::String rateText (double rate)
{
    return std::isfinite (rate) && std::abs (rate) < 1e18 ? juce::String ((juce::int64) rate) : juce::String (rate);
}

bool isOneOf (int value, std::initializer_list<int> values)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

juce::String framesText (juce::int64 frames)
{
    return juce::String (frames) + (frames == 1 ? " frame" : " frames");
}
} // namespace

juce::Result openInput (juce::AudioFormatManager& formats, const juce::File& input, InputFile& opened)
{
    const auto path = input.getFullPathName();

    if (! input.existsAsFile())
        return juce::Result::fail ("cannot read " + path + ": " + (input.isDirectory() ? "it is a folder" : "no such file"));

    if (const auto channels = wavChannelCount (input); channels && *channels != stereo)
        return juce::Result::fail (channelsRefusal (input, *channels));

    auto source = std::make_unique<juce::FileInputStream> (input);

    if (source->failedToOpen())
        return juce::Result::fail ("cannot read " + path + ": " + source->getStatus().getErrorMessage());

    auto stream = std::make_unique<CountingInputStream> (std::move (source));
    opened.path = path;
    opened.stream = stream.get();
    opened.reader.reset (formats.createReaderFor (std::move (stream)));

    if (opened.reader == nullptr)
        return juce::Result::fail ("cannot read " + path + ": not a WAV, AIFF, FLAC or Ogg Vorbis file");

    auto& reader = *opened.reader;

    if (reader.numChannels != stereo)
        return juce::Result::fail (channelsRefusal (input, (int) reader.numChannels));

    if (! (reader.sampleRate >= minSampleRate && reader.sampleRate <= maxSampleRate))
        return juce::Result::fail (path + " has a sample rate of " + rateText (reader.sampleRate) + " Hz: it must be 1 Hz to 768 kHz");

    opened.claimedFrames = reader.lengthInSamples;
    const auto& format = *formatOf (formats, reader);
    opened.countsBytes = ! isFlac (format) && ! isLossy (format);

    // The framework's WAV and AIFF readers copy samples of these sizes alone; with
    // others they can loop for ever without reading (a frame larger than their
    // buffer) or divide by zero (a frame of less than a byte).
    if (opened.countsBytes && ! isOneOf ((int) reader.bitsPerSample, { 8, 16, 24, 32 }))
        return juce::Result::fail (path + " has " + juce::String (reader.bitsPerSample) + "-bit samples: "
                                   + format.getFormatName() + " is read at 8, 16, 24 or 32 bits");

    if (isFlac (format))
        reader.lengthInSamples = juce::jmin (opened.claimedFrames, decodableFlacFrames (input).value_or (0));

    if (reader.metadataValues.size() > maxMetadataEntries)
    {
        opened.metadataEntriesDropped = reader.metadataValues.size();
        reader.metadataValues.clear();
    }

    return juce::Result::ok();
}

int InputFile::read (juce::AudioBuffer<float>& block, juce::int64 position)
{
    stream->takeMissingBytes();

    if (! reader->read (&block, 0, block.getNumSamples(), position, true, true))
        return -1;

    const auto missing = stream->takeMissingBytes();

    if (! countsBytes || missing == 0)
        return block.getNumSamples();

    // The frames missing are the block's last ones: the readers read in order.
    const auto bytesPerFrame = juce::jmax ((juce::int64) 1, (juce::int64) (reader->numChannels * reader->bitsPerSample / 8));
    const auto held = (int) juce::jmax ((juce::int64) 0, block.getNumSamples() - (missing + bytesPerFrame - 1) / bytesPerFrame);
    reader->lengthInSamples = position + held;
    return held;
}

juce::StringArray InputFile::warnings() const
{
    juce::StringArray lines;

    if (truncated())
        lines.add (path + " holds " + framesText (reader->lengthInSamples) + " of the " + juce::String (claimedFrames)
                   + " its header claims: rendered up to its last frame");

    if (metadataEntriesDropped > 0)
        lines.add ("the metadata of " + path + " was not copied: " + juce::String (metadataEntriesDropped)
                   + " entries are more than " + juce::String (maxMetadataEntries));

    return lines;
}

} // namespace sumfloor::render
