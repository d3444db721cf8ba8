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

} // namespace sumfloor::render
