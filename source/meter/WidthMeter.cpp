/*
 * Turns energy sums into width percentages and stores them in two atomics.
 */
#include "WidthMeter.h"

#include <cmath>

namespace sumfloor::meter
{
namespace
{
constexpr double timeConstantSeconds = 0.3;
constexpr double silenceThreshold = 1e-12;
} // namespace

double decayFor (double sampleRate)
{
    // At 48000 Hz a sum falls to 1/e after 14400 samples without input.
    return std::exp (-1.0 / (sampleRate * timeConstantSeconds));
}

float reading (double midEnergy, double sideEnergy) noexcept
{
    const auto sum = midEnergy + sideEnergy;
    // Side energy 1 beside mid energy 3 gives 200 / 4 = 50.
    return sum > silenceThreshold ? static_cast<float> ((sideEnergy * 200.0) / sum) : 0.0f;
}

void publish (const EnergySums& sums, std::atomic<float>& widthIn, std::atomic<float>& widthOut) noexcept
{
    widthIn.store (reading (sums.mid, sums.sideIn));
    widthOut.store (reading (sums.mid, sums.sideOut));
}

} // namespace sumfloor::meter
