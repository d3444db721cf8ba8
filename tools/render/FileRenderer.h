#pragma once

#include "RenderOptions.h"
#include "WidthTrace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace sumfloor::render
{

// One file to render: where from, where to, and how.
struct RenderJob
{
    juce::File input;
    juce::File output;
    juce::File plot;         // the width plot's PNG, or none when this is juce::File()
    juce::String formatName; // one of formatNames, or empty for the input's format
    RenderSettings settings;
    juce::String refusal;    // why the job must not run, found before any job started
};

// The parameter values the processor ran with, in their plain units.
struct AppliedSettings
{
    float freq = 0.0f;
    int slopeDbPerOctave = 0;
    float width = 0.0f;
    bool listen = false;
    int blockSize = 0;
};

struct FileReport
{
    juce::Result result = juce::Result::ok();
    AppliedSettings settings;
    // Of the rendered input, once rendering has finished:
    juce::int64 frames = 0;
    double sampleRate = 0.0;
    WidthReadings readings; // the processor's readings after the last block
};

// Called with the fraction of the input processed so far, 0 to 1.
using ProgressCallback = std::function<void (double)>;

// Runs the job's input through a SumfloorProcessor of its own into the output
// file, and draws the plot if the job asks for one. Fails, leaving neither
// output nor plot, on any error or when cancel becomes true. Safe to call from
// several threads at once.
FileReport renderFile (const RenderJob& job, const std::atomic<bool>& cancel, const ProgressCallback& progress);

} // namespace sumfloor::render
