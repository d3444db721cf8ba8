#pragma once

// Exact recall of a restored plain value through the framework's normalised
// form.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace sumfloor::state
{

// The framework sets a restored value v through its normalised form, as
// value = from (to (v)), and the plain value the audio thread reads is then
// from (to (value)). On a skewed range these float round trips can move v by a
// step, so a state saved from the plain value would not restore to it. Where
// that happens, this looks for the normalised value whose round trips give v
// itself and sets the parameter to it; where there is none, nothing changes.
void settleOnRestoredValue (juce::RangedAudioParameter& parameter, float wanted, std::atomic<float>& plain);

} // namespace sumfloor::state
