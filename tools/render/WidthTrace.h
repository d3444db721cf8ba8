#pragma once

#include "editor/MeterDisplay.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace sumfloor::render
{

// A pair of low-band width readings, percent: the input's and the output's.
using WidthReadings = meterdisplay::Widths;

// The low-band width as the plug-in's editor shows it over a file: the ticks of
// its meters' timer, each loading the readings the processor published last,
// starting from 0.
class WidthTrace
{
public:
    explicit WidthTrace (double sampleRate);

    // Called after the block that ends at blockEnd (in samples from the start)
    // has published its readings. Ticks before blockEnd saw the readings of the
    // block before it; those from blockEnd on see these.
    void blockPublished (juce::int64 blockEnd, WidthReadings readings);

    // Runs the ticks up to and including the end of the file.
    void finish (juce::int64 length);

    // The shown values at the ticks, one tick period apart from the first on.
    const std::vector<WidthReadings>& shown() const { return values; }

private:
    juce::int64 nextTickSample() const;
    void tickUntil (juce::int64 endSample); // the ticks before endSample

    double sampleRate;
    WidthReadings published; // the processor's readings before the first block
    WidthReadings current;
    std::vector<WidthReadings> values;
};

} // namespace sumfloor::render
