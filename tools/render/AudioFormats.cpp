// The framework's FLAC and Ogg Vorbis codecs, built against Debian's libFLAC,
// libvorbis and libogg instead of the copies JUCE bundles (which Debian removes).
//
// The shared code compiles juce_audio_formats with JUCE_USE_FLAC=0 and
// JUCE_USE_OGGVORBIS=0, so that the plug-in links none of these libraries. Those
// two switches guard the whole of each codec's source file, so the shared build
// holds no part of either codec: compiling the two files here, with the switches
// on, defines each of their classes exactly once in the program. Everything else
// in the module (the format manager, WAV, AIFF) stays the shared build's. The
// switches must be set before the framework's header is first read, so this
// unit's own header comes last.

#undef JUCE_USE_FLAC
#undef JUCE_USE_OGGVORBIS
#define JUCE_USE_FLAC 1
#define JUCE_USE_OGGVORBIS 1
#define JUCE_INCLUDE_FLAC_CODE 0
#define JUCE_INCLUDE_OGGVORBIS_CODE 0

#include <juce_audio_formats/juce_audio_formats.h>

#include <juce_audio_formats/codecs/juce_FlacAudioFormat.cpp>
#include <juce_audio_formats/codecs/juce_OggVorbisAudioFormat.cpp>

#include "AudioFormats.h"

namespace sumfloor::render
{

void registerFormats (juce::AudioFormatManager& formats)
{
    formats.registerBasicFormats();
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
}

juce::AudioFormat* formatOf (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader)
{
    for (auto* format : formats)
        if (format->getFormatName() == reader.getFormatName())
            return format;

    return nullptr;
}

bool isFlac (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::FlacAudioFormat*> (&format) != nullptr;
}

bool isLossy (const juce::AudioFormat& format)
{
    return dynamic_cast<const juce::OggVorbisAudioFormat*> (&format) != nullptr;
}

namespace
{
// libvorbis's encoder has set-ups for rates up to this one (measured: 200,000 Hz
// encodes, 200,001 is refused).
constexpr double maxOggVorbisRate = 200000.0;

// The framework's AIFF reader, which checks every written file, reads rates from
// this one on; it writes lower ones that it then cannot read.
constexpr double minAiffRate = 2.0;

// libFLAC's encoder keeps to the streamable subset unless told otherwise, which
// the framework's writer does not: rates up to this one, and from a tenth of it
// on in whole tens of hertz (the rates a frame header can name).
constexpr double maxFlacRate = 655350.0;

// A whole number of hertz with its thousands apart, as "655,350 Hz".
juce::String hertzText (double rate)
{
    auto digits = juce::String ((juce::int64) rate);

    for (auto at = digits.length() - 3; at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);

    return digits + " Hz";
}

juce::String refusal (const juce::String& limit, double sampleRate)
{
    return limit + ", not " + hertzText (sampleRate) + "; use --format wav";
}
} // namespace

std::optional<juce::String> rateRefusal (const juce::AudioFormat& format, double sampleRate)
{
    if (isFlac (format) && ! juce::FlacNamespace::FLAC__format_sample_rate_is_subset ((unsigned int) sampleRate))
        return refusal (sampleRate > maxFlacRate ? "FLAC stores at most " + hertzText (maxFlacRate)
                                                 : "FLAC stores rates above " + hertzText (maxFlacRate / 10.0)
                                                       + " in whole tens of hertz only",
                        sampleRate);

    if (isLossy (format) && sampleRate > maxOggVorbisRate)
        return refusal ("Ogg Vorbis stores at most " + hertzText (maxOggVorbisRate), sampleRate);

    if (dynamic_cast<const juce::AiffAudioFormat*> (&format) != nullptr && sampleRate < minAiffRate)
        return refusal ("AIFF is written at " + hertzText (minAiffRate) + " or more", sampleRate);

    return std::nullopt;
}

std::optional<juce::int64> decodableFlacFrames (const juce::File& file)
{
    using namespace juce::FlacNamespace;

    const std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)> decoder { FLAC__stream_decoder_new(),
                                                                                                  &FLAC__stream_decoder_delete };
    if (decoder == nullptr)
        return std::nullopt;

    FLAC__uint64 frames = 0;
    const auto countFrames = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const*, void* total)
    {
        *static_cast<FLAC__uint64*> (total) += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    // A damaged frame is skipped, as the framework's reader skips it.
    const auto ignoreError = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    if (FLAC__stream_decoder_init_file (decoder.get(), file.getFullPathName().toRawUTF8(), countFrames, nullptr, ignoreError, &frames)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;

    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    return (juce::int64) frames;
}

} // namespace sumfloor::render
