#pragma once

// What a host of either format (VST3, LV2) finds the same in a hosted instance of
// the plug-in, checked in the calling test.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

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

// Fills the buffer with white noise in -amplitude..amplitude; the same seed
// gives the same samples on every machine.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::int64 seed, float amplitude);

bool allFinite (const juce::AudioBuffer<float>& buffer);

// A new instance, prepared at the given block size.
using PreparedInstance = std::function<std::unique_ptr<juce::AudioPluginInstance> (int blockSize)>;

// One NaN or infinity in a block of input, at either channel and at the first
// or the last sample, costs only that block: from the next block on, the
// instance's output is finite and equal, bit for bit, to that of an instance
// that heard silence instead of the blocks before.
void expectRecoversFromNonFiniteInput (const PreparedInstance& create);

} // namespace sumfloor::host
