#pragma once

// Audio for the comparisons with the processor's own output: the stereo test
// signal, 32-bit float WAV files, and sumfloor-render (the command-line renderer,
// which runs the processor in its own process) at given settings.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <optional>

namespace sumfloor::lv2
{

struct Settings
{
    const char* name;
    float freq;   // Hz
    int slopeDb;  // 12, 24 or 48
    float width;  // %
    bool listen;
};

// Each setting a comparison runs: the defaults and three that move every control.
inline constexpr Settings comparedSettings[] = {
    { "defaults", 120.0f, 24, 100.0f, false },
    { "250 Hz, 48 dB/oct, 150 %", 250.0f, 48, 150.0f, false },
    { "40 Hz, 12 dB/oct, 0 %", 40.0f, 12, 0.0f, false },
    { "listen", 120.0f, 24, 100.0f, true },
};

// Silence long enough for any glide to end on it, then noise over a wide low
// sine: a stereo signal with side content on both sides of every crossover.
juce::AudioBuffer<float> testSignal (double sampleRate, int silentSamples, int signalSamples);

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate);
std::optional<juce::AudioBuffer<float>> readWav (const juce::File& file);

// sumfloor-render's output for the input at the settings, in blocks of the given
// length (the renderer's default when none); fails the calling test when the
// renderer does.
std::optional<juce::AudioBuffer<float>> renderWithTheRenderer (const juce::File& input, const Settings& settings,
                                                               std::optional<int> blockLength = std::nullopt);

// The number of samples, from the given one on, in which a and b differ (both
// channels); a length mismatch counts every sample that only one of them has.
int differingSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from);

} // namespace sumfloor::lv2
