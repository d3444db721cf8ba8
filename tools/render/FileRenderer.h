#pragma once

#include "RenderOptions.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace sumfloor::render
{

// The processor's published low-band width readings after the last block, percent.
struct WidthReadings
{
    float in = 0.0f;
    float out = 0.0f;
};

// Called with the fraction of the input processed so far, 0 to 1.
using ProgressCallback = std::function<void (double)>;

// Runs the input file of the options through a SumfloorProcessor into the output
// file, in the input's format and bit depth. Stops with an error, leaving no
// output file, when cancel becomes true.
juce::Result renderFile (const RenderOptions& options, const std::atomic<bool>& cancel,
                         const ProgressCallback& progress, WidthReadings& readings);

} // namespace sumfloor::render
