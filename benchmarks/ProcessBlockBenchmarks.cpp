// processBlock at 48 kHz for each slope, steady and gliding, listen off and on,
// for three block sizes. Arguments: slope index, gliding, listen, block size.
// Beside it, the parts of a block that do not grow with its length, each timed
// alone per block, among them the end-of-block tests for non-finite state and
// for a non-finite output sample.

#include "BenchmarkCounters.h"

#include "common/ProcessorFixture.h"

#include <atomic>
#include <limits>

namespace
{
namespace params = sumfloor::params;
using sumfloor::test::ProcessorFixture;

constexpr double sampleRate = 48000.0;

// Two targets far enough apart that each block starts a new glide of the
// crossover and the width, so the smoothers glide through every block and the
// cutoffs are pushed every 16 samples.
constexpr float glideFreqs[] = { 80.0f, 300.0f };
constexpr float glideWidths[] = { 50.0f, 150.0f };

juce::AudioBuffer<float> noise (int numSamples)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    sumfloor::test::Noise random (42);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, random.next (0.5f));

    return buffer;
}

void processBlock (benchmark::State& state)
{
    const auto slopeIndex = (float) state.range (0);
    const auto gliding = state.range (1) != 0;
    const auto listen = state.range (2) != 0;
    const auto blockSize = (int) state.range (3);

    ProcessorFixture fixture;
    fixture.set (params::slope::id, slopeIndex);
    fixture.set (params::listen::id, listen ? 1.0f : 0.0f);
    fixture.prepare (sampleRate, blockSize);

    // The audio thread reads these atomics; storing to them is what a host's
    // automation amounts to, without the listener calls of the parameter objects.
    auto& freq = *fixture.processor->apvts.getRawParameterValue (params::freq::id);
    auto& width = *fixture.processor->apvts.getRawParameterValue (params::width::id);

    const auto input = noise (blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    size_t target = 0;

    for (auto _ : state)
    {
        // Fresh input for every block, as a host delivers it (the copy is part of
        // the figure: 8 bytes a frame); feeding the output back would let a width
        // above 100 % raise the level block after block.
        buffer.makeCopyOf (input, true);

        if (gliding)
        {
            target ^= 1;
            freq.store (glideFreqs[target]);
            width.store (glideWidths[target]);
        }

        fixture.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    sumfloor::bench::reportPerFrame (state, blockSize);
}

void allSettings (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "slope", "glide", "listen", "block" });
    sumfloor::bench::addMinimum (benchmark);

    for (const auto slope : { 0, 1, 2 })
        for (const auto glide : { 0, 1 })
            for (const auto listen : { 0, 1 })
                for (const auto block : { 32, 512, 4096 })
                    benchmark->Args ({ slope, glide, listen, block });
}

// The copy of the input that each processBlock iteration above makes, alone.
void inputCopy (benchmark::State& state)
{
    const auto input = noise ((int) state.range (0));
    juce::AudioBuffer<float> buffer (2, input.getNumSamples());

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
}

// A block of no samples at 48 dB/oct: the processor's entry and exit, the
// filter loop's set-up and the pipeline's steps without a sample, and the
// publishing of the readings.
void emptyBlock (benchmark::State& state)
{
    ProcessorFixture fixture;
    fixture.set (params::slope::id, 2.0f);
    fixture.prepare (sampleRate, 32);
    juce::AudioBuffer<float> buffer (2, 0);

    for (auto _ : state)
    {
        fixture.process (buffer);
        benchmark::ClobberMemory();
    }
}

// The two readings worked out from energy sums and stored, alone.
void publishReadings (benchmark::State& state)
{
    double mid = 0.25, sideIn = 0.5, sideOut = 0.125;
    const sumfloor::meter::EnergySums sums { mid, sideIn, sideOut, 0.999 };
    std::atomic<float> widthIn { 0.0f }, widthOut { 0.0f };

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (mid);
        sumfloor::meter::publish (sums, widthIn, widthOut);
    }
}

// The test at the end of every block for non-finite filter state or energy
// sums, alone: with finite state (argument 0), as in every block of finite
// input, and with a NaN in one sum (1), which clears all seventeen values.
void clearIfNonFinite (benchmark::State& state)
{
    const auto poisoned = state.range (0) != 0;
    sumfloor::dsp::HighPassStages stages;
    sumfloor::dsp::MeterLowPasses meters;
    const sumfloor::dsp::CrossoverFilters filters { stages, meters };
    sumfloor::dsp::prepare (filters, { sampleRate, 512, 1 }, 120.0f);
    double mid = 0.25, sideIn = 0.5, sideOut = 0.125;
    const sumfloor::meter::EnergySums sums { mid, sideIn, sideOut, 0.999 };

    for (auto _ : state)
    {
        if (poisoned)
            mid = std::numeric_limits<double>::quiet_NaN();

        benchmark::DoNotOptimize (mid);
        sumfloor::dsp::clearIfNonFinite (filters, sums);
        benchmark::ClobberMemory();
    }
}

// The test of every block's output for a non-finite sample, alone, over a
// block of the size given: finite output (nonFinite 0), as in every block of
// finite input, which it leaves as it is; and a NaN in its last sample (1),
// which silences the block.
void silenceIfNonFinite (benchmark::State& state)
{
    const auto poisoned = state.range (0) != 0;
    const auto blockSize = (int) state.range (1);
    auto buffer = noise (blockSize);
    const sumfloor::dsp::StereoBlock block { buffer.getWritePointer (0), buffer.getWritePointer (1), blockSize };

    for (auto _ : state)
    {
        if (poisoned)
            block.right[blockSize - 1] = std::numeric_limits<float>::quiet_NaN();

        benchmark::DoNotOptimize (block.left);
        sumfloor::dsp::silenceIfNonFinite (block);
        benchmark::ClobberMemory();
    }

    sumfloor::bench::reportPerFrame (state, blockSize);
}
} // namespace

BENCHMARK (processBlock)->Apply (allSettings);
BENCHMARK (inputCopy)->Arg (32)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (emptyBlock)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (publishReadings)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (clearIfNonFinite)->ArgName ("nonFinite")->Arg (0)->Arg (1)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (silenceIfNonFinite)->ArgNames ({ "nonFinite", "block" })->ArgsProduct ({ { 0, 1 }, { 32, 512, 4096 } })->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
