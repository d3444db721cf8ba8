#include "ValueRecall.h"

#include "StateCompat.h"

#include <cstdint>
#include <cstring>

namespace sumfloor::state
{
namespace
{
float floatOf (std::uint32_t bits) noexcept
{
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace

// Both conversions rise with their argument, so the normalised value is found
// by bisection over the bit patterns of the floats 0 to 1, which are ordered
// like the floats.
void settleOnRestoredValue (juce::RangedAudioParameter& parameter, float wanted, std::atomic<float>& plain)
{
    if (plain.load() == wanted)
        return;

    const auto plainFor = [&parameter] (std::uint32_t bits)
    {
        return parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (floatOf (bits))));
    };

    std::uint32_t low = 0, high = 0x3f800000; // 0.0f and 1.0f

    while (low < high)
    {
        const auto middle = low + (high - low) / 2;

        if (plainFor (middle) < wanted)
            low = middle + 1;
        else
            high = middle;
    }

    if (plainFor (low) == wanted)
        compat::setValueExactly (parameter, floatOf (low), plain);
}

} // namespace sumfloor::state
