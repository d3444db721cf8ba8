#include "InputFile.h"

#include "AudioFormats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <cstring>
#include <optional>
#include <string>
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

// A WAV (RIFF, RF64 or BW64, sizes little-endian) or AIFF (FORM, sizes
// big-endian) file's chunks, read by this code alone so that a header the
// framework's readers would misread is refused first.
class ChunkFile
{
public:
    explicit ChunkFile (const juce::File& input) : stream (input)
    {
        if (stream.openedOk() && readId())
        {
            const auto outer = std::string (id, 4);
            stream.skipNextBytes (4);

            if (readId())
                kind = (outer == "RIFF" || outer == "RF64" || outer == "BW64") && is ("WAVE") ? Kind::wav
                     : outer == "FORM" && (is ("AIFF") || is ("AIFC")) ? Kind::aiff
                                                                       : Kind::other;
        }

        start = stream.getPosition();
    }

    bool isWav() const { return kind == Kind::wav; }
    bool isAiff() const { return kind == Kind::aiff; }

    // Moves to the data of the first chunk of the name and returns its size, or
    // nothing when it is not among the first 64 chunks. The walk is bounded: the
    // chunks that matter come among the first few.
    std::optional<juce::int64> seek (const char* name)
    {
        stream.setPosition (start);

        for (int chunk = 0; chunk < 64 && readId(); ++chunk)
        {
            const auto size = (juce::int64) (juce::uint32) (isWav() ? stream.readInt() : stream.readIntBigEndian());

            if (is (name))
                return stream.isExhausted() ? std::nullopt : std::optional<juce::int64> (size);

            stream.skipNextBytes (size + (size & 1));
        }

        return std::nullopt;
    }

    juce::FileInputStream stream;

private:
    enum class Kind { other, wav, aiff };

    bool readId() { return stream.read (id, 4) == 4; }
    bool is (const char* name) const { return std::memcmp (id, name, 4) == 0; }

    char id[4] {};
    Kind kind = Kind::other;
    juce::int64 start = 0;
};

// Refuses a WAV whose format chunk claims other than two channels (the
// framework's reader parses the channel layout of 255 or 256 channels into an
// invalid value before it refuses them); an AIFF that claims frames but has no
// sound chunk (the framework's reader then reads from a position it never set);
// and an AIFF whose comment chunk claims more notes than it holds (the reader
// makes every one of them, from a file of a few bytes, at a cost that grows
// faster than their number).
juce::Result checkHeader (const juce::File& input)
{
    ChunkFile file (input);

    if (file.isWav() && file.seek ("fmt "))
    {
        file.stream.skipNextBytes (2); // the format tag
        const auto channels = (int) (juce::uint16) file.stream.readShort();

        if (channels != stereo)
            return juce::Result::fail (channelsRefusal (input, channels));
    }

    if (file.isAiff() && file.seek ("COMM"))
    {
        file.stream.skipNextBytes (2); // the channel count
        const auto claimedFrames = (juce::uint32) file.stream.readIntBigEndian();

        if (claimedFrames > 0 && ! file.seek ("SSND"))
            return juce::Result::fail ("cannot read " + input.getFullPathName() + ": its header claims "
                                       + juce::String (claimedFrames) + " frames, and it has no sound data chunk");
    }

    if (const auto size = file.isAiff() ? file.seek ("COMT") : std::nullopt)
    {
        constexpr int bytesPerEmptyNote = 8; // time stamp, marker, text length
        const auto held = juce::jmin (*size, file.stream.getTotalLength() - file.stream.getPosition());
        const auto notes = (int) (juce::uint16) file.stream.readShortBigEndian();

        if (2 + (juce::int64) notes * bytesPerEmptyNote > held)
            return juce::Result::fail ("cannot read " + input.getFullPathName() + ": its comment chunk claims " + juce::String (notes)
                                       + " notes, more than its " + juce::String (held) + " bytes hold");
    }

    return juce::Result::ok();
}

// The ids of the chunks that follow the audio in WAV and AIFF files, as
// writers put them there: metadata, markers, comments, padding.
constexpr const char* trailingChunkIds[] = { "LIST", "id3 ", "ID3 ", "bext", "cue ", "smpl", "inst", "acid", "iXML",
                                             "axml", "cart", "umid", "_PMX", "JUNK", "PAD ", "fact", "COMT", "MARK",
                                             "INST", "NAME", "AUTH", "(c) ", "ANNO", "APPL", "MIDI", "AESD", "CHAN" };

bool isTrailingChunkId (const char* id)
{
    // The first letter alone rules out nearly every position a search visits.
    static const auto firstLetters = []
    {
        std::array<bool, 256> letters {};

        for (const auto* known : trailingChunkIds)
            letters[(unsigned char) known[0]] = true;

        return letters;
    }();

    return firstLetters[(unsigned char) id[0]]
        && std::any_of (std::begin (trailingChunkIds), std::end (trailingChunkIds),
                        [id] (const char* known) { return std::memcmp (id, known, 4) == 0; });
}

// Where the audio of a WAV or AIFF file lies, as its data chunk says, and the
// frames its header claims.
struct DataChunk
{
    juce::int64 start = 0;
    juce::int64 claimedBytes = 0;
    juce::int64 claimedFrames = 0;
    bool littleEndian = true; // the sizes of its chunks: WAV's, else AIFF's
};

// Whether the chunks from the position on are known ones, each header at the
// end of the one before, the last ending with the file (with or without its pad
// byte).
bool chunksEndTheFile (juce::FileInputStream& stream, juce::int64 position, bool littleEndian)
{
    const auto length = stream.getTotalLength();

    while (position + 8 <= length && stream.setPosition (position))
    {
        char id[4];

        if (stream.read (id, 4) != 4 || ! isTrailingChunkId (id))
            return false;

        const auto size = (juce::int64) (juce::uint32) (littleEndian ? stream.readInt() : stream.readIntBigEndian());
        const auto end = position + 8 + size;

        if (end == length || end + (size & 1) == length)
            return true;

        position = end + (size & 1);
    }

    return false;
}

// Where the audio ends in a file whose data chunk claims more than the file
// holds: at the first known chunk header inside the claimed range from which
// known chunks run to the end of the file; else at the end of the file.
juce::int64 audioEndWithin (juce::FileInputStream& stream, juce::int64 dataStart, bool littleEndian)
{
    const auto length = stream.getTotalLength();
    constexpr int window = 1 << 16;
    juce::HeapBlock<char> bytes (window + 3);

    for (auto from = dataStart; from + 8 <= length; from += window)
    {
        const auto got = (int) juce::jmin ((juce::int64) window + 3, length - from);

        if (! stream.setPosition (from) || stream.read (bytes, got) != got)
            break;

        for (int i = 0; i + 4 <= got && i < window; ++i)
            if (isTrailingChunkId (bytes + i) && chunksEndTheFile (stream, from + i, littleEndian))
                return from + i;
    }

    return length;
}

// The data chunk of a WAV or AIFF file: for WAV the chunk's data as the reader
// found it, whose frames are those the header claims; for AIFF the sound data
// after the sound chunk's offset, and the frames its common chunk claims.
std::optional<DataChunk> dataChunkOf (const juce::File& input, const juce::AudioFormatReader& reader, int bytesPerFrame)
{
    ChunkFile file (input);

    if (file.isWav())
    {
        if (! file.seek ("data"))
            return std::nullopt;

        return DataChunk { file.stream.getPosition(), reader.lengthInSamples * bytesPerFrame, reader.lengthInSamples, true };
    }

    if (! file.isAiff() || ! file.seek ("COMM"))
        return std::nullopt;

    file.stream.skipNextBytes (2); // the channel count
    const auto claimedFrames = (juce::int64) (juce::uint32) file.stream.readIntBigEndian();
    const auto size = file.seek ("SSND");

    if (! size)
        return std::nullopt;

    const auto offset = (juce::int64) (juce::uint32) file.stream.readIntBigEndian();
    constexpr juce::int64 offsetAndBlockSize = 8;
    const auto start = file.stream.getPosition() + 4 + offset;
    return DataChunk { start, juce::jmax ((juce::int64) 0, *size - offsetAndBlockSize - offset), claimedFrames, false };
}

// The frames the data chunk holds: never more than its own size holds, and
// where that runs past the end of the file, those up to the chunk that follows
// the audio, or to the file's last whole frame.
juce::int64 framesHeld (const juce::File& input, const DataChunk& data, int bytesPerFrame)
{
    juce::FileInputStream stream (input);
    auto end = data.start + data.claimedBytes;

    if (end > stream.getTotalLength())
        end = audioEndWithin (stream, data.start, data.littleEndian);

    return juce::jmin (data.claimedFrames, juce::jmax ((juce::int64) 0, end - data.start) / bytesPerFrame);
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

    if (const auto checked = checkHeader (input); checked.failed())
        return checked;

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

    if (opened.countsBytes)
    {
        const auto bytesPerFrame = (int) (reader.numChannels * reader.bitsPerSample / 8);

        if (const auto data = dataChunkOf (input, reader, bytesPerFrame))
        {
            opened.claimedFrames = data->claimedFrames;
            reader.lengthInSamples = framesHeld (input, *data, bytesPerFrame);
        }
    }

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
