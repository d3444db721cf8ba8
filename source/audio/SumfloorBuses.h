#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace sumfloor
{

// The channels of the processor's one input bus and of its one output bus, the
// only layout it accepts; the LV2 entry numbers its audio ports by them.
inline juce::AudioChannelSet busChannels()
{
    return juce::AudioChannelSet::stereo();
}

} // namespace sumfloor
