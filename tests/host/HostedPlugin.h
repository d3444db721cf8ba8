#pragma once

// The built Sumfloor.vst3 loaded the way a host loads it: scanned and
// instantiated through JUCE's VST3 hosting layer, in this process. Also what a
// host can read back out of the plug-in (the state it saves) and feed it (state
// blobs of its own making, blocks of audio).
//
// The calls here must come from the message thread, which the test programs'
// main function sets up.

#include "HostedChecks.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <vector>

namespace sumfloor::host
{

juce::File builtBundle();

// What a host's scan of the bundle lists.
juce::OwnedArray<juce::PluginDescription> scanBundle();

// A new instance of the bundle's plug-in, created from its scanned description
// as a host creates it. Fails the calling test when the bundle does not load.
std::unique_ptr<juce::AudioPluginInstance> createHostedInstance();

// The normalised value of every parameter as the host sees it, in host order.
std::vector<float> hostParameterValues (juce::AudioProcessor& hosted);

// The plain values the plug-in itself holds, by parameter ID, read from the
// processor's blob inside the state the host saves: the first entry for each of
// the four parameters (none when the blob cannot be read). Entries of other IDs,
// which a restored state may have brought along, are left out.
std::map<juce::String, double> pluginParameterValues (juce::AudioPluginInstance& hosted);

// True when the plain values are ones their parameters allow: freq 20 to 500 Hz,
// slope a choice index 0 to 2, width a whole percentage 0 to 200, listen 0 or 1,
// all four present.
bool areLegal (const std::map<juce::String, double>& pluginValues);

// The state chunk the plug-in's component wrote inside a state the host saved:
// the processor's blob followed by the wrapper's private data.
juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState);

// A state in the host's own format that hands the plug-in's component the given
// bytes when the host restores it (and nothing to its controller).
juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& componentBytes);

} // namespace sumfloor::host
