#pragma once

// Helpers shared by the test programs: a processor prepared at a rate and block
// size, stereo buffers built from sample functions, and parameter changes made
// the way a host makes them, through the host-facing parameter objects.

#include "audio/SumfloorProcessor.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace sumfloor::test
{

// The plain value the audio thread reads for a parameter: that of the
// parameter's normalised value.
inline float rawValue (SumfloorProcessor& processor, const juce::String& id)
{
    const auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// Sets a parameter to a plain value (Hz, choice index, percent, 0/1) through its
// host-facing object, as host automation does, and returns the plain value the
// audio thread will read.
inline float setParameter (SumfloorProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    return rawValue (processor, id);
}

using SampleFunction = std::function<float (int)>;

// A buffer of the given channel count and length; channel c holds channels[c](i)
// at sample i (channels without a function stay silent).
inline juce::AudioBuffer<float> makeBuffer (int numChannels, int numSamples,
                                            std::initializer_list<SampleFunction> channels = {})
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();
    int channel = 0;

    for (const auto& function : channels)
    {
        if (channel >= numChannels)
            break;

        if (function)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (channel, i, function (i));

        ++channel;
    }

    return buffer;
}

inline juce::AudioBuffer<float> makeStereo (int numSamples, const SampleFunction& left, const SampleFunction& right)
{
    return makeBuffer (2, numSamples, { left, right });
}

// A sine of the given frequency and amplitude at a sample rate, starting at sample
// offset (so consecutive blocks continue one another).
inline SampleFunction sine (double frequency, double sampleRate, float amplitude, int offset = 0)
{
    return [=] (int i)
    {
        const auto phase = 2.0 * juce::MathConstants<double>::pi * frequency * (double) (offset + i) / sampleRate;
        return amplitude * (float) std::sin (phase);
    };
}

// Deterministic white noise in -amplitude..amplitude; the same seed gives the
// same sequence on every machine.
class Noise
{
public:
    explicit Noise (std::uint32_t seed) : state (seed == 0 ? 0x9e3779b9u : seed) {}

    float next (float amplitude)
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return amplitude * ((float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }

private:
    std::uint32_t state;
};

// A processor that the test prepares like a host, then feeds blocks.
struct ProcessorFixture
{
    ProcessorFixture() = default;

    ProcessorFixture (double sampleRate, int blockSize)
    {
        prepare (sampleRate, blockSize);
    }

    void prepare (double sampleRate, int blockSize)
    {
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        processor->processBlock (buffer, midi);
    }

    float set (const juce::String& id, float plainValue)
    {
        return setParameter (*processor, id, plainValue);
    }

    std::unique_ptr<SumfloorProcessor> processor = std::make_unique<SumfloorProcessor>();
    juce::MidiBuffer midi;
};

} // namespace sumfloor::test
