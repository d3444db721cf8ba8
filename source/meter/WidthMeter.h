#pragma once

// The low-band width meter's arithmetic: the leaky energy sums that the audio
// loop feeds with low-passed mid and side samples, their decay, and the two
// readings published from them once a block.

#include <atomic>

namespace sumfloor::meter
{

// Per-sample decay of the energy sums for a sample rate: a time constant of 0.3 s.
double decayFor (double sampleRate);

// One step of a leaky energy sum: decay × energy + sample², in double precision,
// from the sample widened to double. Works alike on one sum or on several side
// by side, lane by lane.
template <typename Energy>
inline Energy accumulate (Energy energy, Energy decay, Energy widenedSample) noexcept
{
    return decay * energy + widenedSample * widenedSample;
}

// The width in percent that a side energy gives beside a mid energy: 0 mono,
// 100 equal energies, 200 no mid energy; exactly 0 when both together are at
// most 1e-12 or not a number.
float reading (double midEnergy, double sideEnergy) noexcept;

// Refers to the energy sums that each block updates and leaves behind, and holds
// the decay they use. Passed by value, it is written through, as a span is.
struct EnergySums
{
    double& mid;
    double& sideIn;
    double& sideOut;
    double decay;
};

// Stores the input reading, then the output reading.
void publish (const EnergySums& sums, std::atomic<float>& widthIn, std::atomic<float>& widthOut) noexcept;

} // namespace sumfloor::meter
