// What bounds processBlock, measured on this machine rather than assumed:
//
// - the clock, from a chain of dependent integer additions (one cycle each on
//   every x86-64 core), so the other figures can be read in cycles;
// - the latency of a single-precision add and multiply, and of the double ones
//   the energy sums use;
// - one state-variable filter alone, as the framework's processSample computes
//   it. Its state recursion (s1 and s2 through 3 multiplies and 4 adds) is the
//   longest loop-carried chain of dependent operations in the audio path: no
//   processBlock can take a frame in fewer cycles than the latencies of that
//   chain add up to, and this loop, with nothing else to do, shows how close to
//   that sum a loop comes on this machine.

#include "BenchmarkCounters.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace
{
constexpr int chainLength = 1 << 16;

// Results go to a volatile rather than through DoNotOptimize, whose constraints
// would take a loop-carried value out of its vector register (or into memory)
// at every turn of the loop and so lengthen the very chain being measured.
volatile double sink;

void keep (double value) { sink = value; }

void reportPerOperation (benchmark::State& state, double operationsPerIteration)
{
    state.counters["ns_per_op"] = benchmark::Counter (operationsPerIteration * (double) state.iterations() / 1e9,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

// A chain of dependent instructions, four to an asm statement so that the
// compiler can neither fold nor reorder them. Adding zero or multiplying by one
// keeps the value where it started.
#define SUMFLOOR_CHAIN(name, instruction, constraint, Type, operandValue)                    \
    void name (benchmark::State& state)                                                      \
    {                                                                                        \
        Type x = 1, operand = operandValue;                                                  \
        for (auto _ : state)                                                                 \
            for (int i = 0; i < chainLength / 4; ++i)                                        \
                asm volatile (instruction " %1, %0\n\t" instruction " %1, %0\n\t"            \
                              instruction " %1, %0\n\t" instruction " %1, %0"                \
                              : "+" constraint (x) : constraint (operand));                  \
        keep ((double) x);                                                                   \
        reportPerOperation (state, chainLength);                                             \
    }                                                                                        \
    BENCHMARK (name)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });

SUMFLOOR_CHAIN (integerAddChain, "add", "r", std::uint64_t, 0)
SUMFLOOR_CHAIN (floatAddChain, "addss", "x", float, 0.0f)
SUMFLOOR_CHAIN (floatMultiplyChain, "mulss", "x", float, 1.0f)
SUMFLOOR_CHAIN (doubleAddChain, "addsd", "x", double, 0.0)
SUMFLOOR_CHAIN (doubleMultiplyChain, "mulsd", "x", double, 1.0)

#undef SUMFLOOR_CHAIN

#endif

struct FilterState
{
    float s1 = 0.0f, s2 = 0.0f;
};

// One high-pass state-variable filter over a block, in place: the framework's
// per-sample formulas, with the state in registers (kept out of line, so that
// the benchmark loop around it cannot push the state into memory).
__attribute__ ((noinline)) FilterState runFilter (FilterState state, float g, float h, float gPlusR2, std::vector<float>& samples)
{
    auto [s1, s2] = state;

    for (auto& sample : samples)
    {
        const auto yHP = h * (sample - s1 * gPlusR2 - s2);
        const auto yBP = yHP * g + s1;
        s1 = yHP * g + yBP;
        const auto yLP = yBP * g + s2;
        s2 = yBP * g + yLP;
        sample = yHP;
    }

    return { s1, s2 };
}

// The filter at 120 Hz and 48 kHz over a block of noise.
void singleFilterRecursion (benchmark::State& state)
{
    const auto g = (float) std::tan (juce::MathConstants<double>::pi * 120.0 / 48000.0);
    const auto r2 = (float) (1.0 / (double) 0.70710677f);
    const auto h = (float) (1.0 / (1.0 + r2 * g + g * g));

    std::vector<float> samples (4096);
    juce::Random random (7);

    for (auto& sample : samples)
        sample = random.nextFloat() - 0.5f;

    FilterState filter;

    for (auto _ : state)
    {
        filter = runFilter (filter, g, h, g + r2, samples);
        benchmark::ClobberMemory();
    }

    keep ((double) filter.s1 + (double) filter.s2);
    sumfloor::bench::reportPerFrame (state, (double) samples.size());
}

BENCHMARK (singleFilterRecursion)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
} // namespace
