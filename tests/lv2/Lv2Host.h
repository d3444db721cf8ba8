#pragma once

// The built Sumfloor.lv2 loaded the way an LV2 host loads it through JUCE's LV2
// hosting layer: found by its URI among the plug-ins in ~/.lv2 and the system's
// LV2 folders, and instantiated in this process. Also what a host saves of it
// (the processor's blob inside the LV2 state) and how a state carrying a blob of
// its own is made.
//
// The calls must come from the message thread. The test programs run with HOME
// set to a folder of the build's whose ~/.lv2 holds the built bundle alone.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace sumfloor::lv2
{

inline constexpr const char* pluginUri = SUMFLOOR_LV2_URI;

juce::File builtBundle();

// What a host's scan lists for the plug-in's URI.
juce::OwnedArray<juce::PluginDescription> scanBundle();

// A new instance created from the scanned description. Fails the calling test
// when the plug-in does not load.
std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (double sampleRate = 48000.0, int blockSize = 512);

// The hosted parameter with the given name; fails the calling test when there is none.
juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& hosted, const juce::String& name);

// Sets a hosted parameter to the normalised value at which the host sends the
// plug-in exactly the given plain value (the host maps its normalised values
// linearly onto the range the description declares).
void setPlainValue (juce::AudioProcessorParameter& parameter, float minimum, float maximum, float plainValue);

// The processor's blob inside a state the LV2 host saved (empty when it has none),
// and a copy of that host state carrying another blob instead.
juce::MemoryBlock processorBlob (const juce::MemoryBlock& hostState);
juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob);

} // namespace sumfloor::lv2
