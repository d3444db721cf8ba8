#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace sumfloor::bench
{

// Names of the counters the benchmarks report and of the figures the console
// derives from them.
inline constexpr const char* nsPerFrame = "ns_per_frame";
inline constexpr const char* instancesPerCore = "instances_48k";
inline constexpr const char* usPerPaint = "us_per_paint";
inline constexpr const char* editorsPerCore = "editors_20Hz";

// How many instances one core could run in real time at 48 kHz.
inline double instancesAt48k (double nanosecondsPerFrame) { return 1e9 / (nanosecondsPerFrame * 48000.0); }

// How many editors one core could keep repainting at the meter timer's 20 Hz.
inline double editorsAt20Hz (double microsecondsPerPaint) { return 1e6 / (microsecondsPerPaint * 20.0); }

// The cost in nanoseconds per stereo sample frame (a rate, which the library
// divides by the measured time).
inline void reportPerFrame (benchmark::State& state, double framesPerIteration)
{
    const auto frames = framesPerIteration * (double) state.iterations();
    state.counters[nsPerFrame] = benchmark::Counter (frames / 1e9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The cost of one paint in microseconds.
inline void reportPerPaint (benchmark::State& state)
{
    state.counters[usPerPaint] = benchmark::Counter ((double) state.iterations() / 1e6,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Adds the fastest of the repetitions to the statistics: on a machine shared with
// other work it is the figure least disturbed by it.
inline benchmark::internal::Benchmark* addMinimum (benchmark::internal::Benchmark* benchmark)
{
    return benchmark->ComputeStatistics ("min", [] (const std::vector<double>& values)
                                         { return *std::min_element (values.begin(), values.end()); });
}

} // namespace sumfloor::bench
