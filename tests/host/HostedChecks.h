#pragma once

// What a host of either format (VST3, LV2) finds the same in a hosted instance of
// the plug-in, checked in the calling test.

#include <juce_audio_processors/juce_audio_processors.h>

namespace sumfloor::host
{

// A description a host's scan listed: the plug-in by its name and maker, an
// effect with the given number of channels in and out, of the given format, at
// the given file or identifier.
void expectSumfloorEffect (const juce::PluginDescription& description, const juce::String& formatName, int channels,
                           const juce::String& fileOrIdentifier);

// Its name, no MIDI in or out, and an editor.
void expectNamesItselfAndOffersNoMidi (juce::AudioPluginInstance& hosted);

// Of the layouts a host offers, stereo in with stereo out alone is supported and
// taken; after each offer the buses are still stereo.
void expectAcceptsOnlyStereoInWithStereoOut (juce::AudioPluginInstance& hosted);

} // namespace sumfloor::host
