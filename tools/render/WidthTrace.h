#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace sumfloor::render
{

// A pair of low-band width readings, percent: the input's and the output's.
struct WidthReadings
{
    float in = 0.0f;
    float out = 0.0f;
};

// The low-band width as the plug-in's editor shows it over a file: its timer
// loads the processor's two published readings 20 times a second and each tick
// moves the shown values 30 % of the way towards them, starting from 0.
class WidthTrace
{
public:
    static constexpr double ticksPerSecond = 20.0;
    static constexpr float smoothing = 0.3f;

    explicit WidthTrace (double sampleRate);

    // Called after the block that ends at blockEnd (in samples from the start)
    // has published its readings. Ticks before blockEnd saw the readings of the
    // block before it; those from blockEnd on see these.
    void blockPublished (juce::int64 blockEnd, WidthReadings readings);

    // Runs the ticks up to and including the end of the file.
    void finish (juce::int64 length);

    // The shown values at 1/20 s, 2/20 s, ...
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
