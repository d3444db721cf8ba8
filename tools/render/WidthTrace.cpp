/*
 * Replays meter ticks in sample time; blocks must arrive in order, since each call uses up the
 * ticks before its end.
 */
#include "WidthTrace.h"

#include <cmath>

namespace sumfloor::render
{

WidthTrace::WidthTrace (double rate) : sampleRate (rate) {}

juce::int64 WidthTrace::nextTickSample() const
{
    // Derived from the tick count, not summed, so rounding up to a whole sample does not
    // accumulate.
    return (juce::int64) std::ceil ((double) (values.size() + 1) * sampleRate / meterdisplay::ticksPerSecond);
}

void WidthTrace::tickUntil (juce::int64 endSample)
{
    while (nextTickSample() < endSample)
    {
        current = meterdisplay::afterTick (current, published);
        values.push_back (current);
    }
}

void WidthTrace::blockPublished (juce::int64 blockEnd, WidthReadings readings)
{
    tickUntil (blockEnd);
    published = readings;
}

void WidthTrace::finish (juce::int64 length)
{
    tickUntil (length + 1);
}

} // namespace sumfloor::render
