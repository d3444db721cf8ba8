#pragma once

#include "RenderOptions.h"
#include "WidthTrace.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>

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
    bool overwrite = false;  // whether an existing output or plot may be replaced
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

// The level of what was written, for outputs of integer samples, which clip at
// full scale.
struct ClipReport
{
    juce::int64 clippedSamples = 0;     // samples beyond full scale, of both channels
    std::optional<double> peakDecibels; // the largest magnitude before clipping, in dBFS; none for silence
};

struct FileReport
{
    juce::Result result = juce::Result::ok();
    AppliedSettings settings;
    juce::StringArray warnings; // what the output leaves out, one line each
    // Of the rendered input, once rendering has finished:
    juce::int64 frames = 0;
    bool truncated = false; // the input held fewer frames than its header claims
    double sampleRate = 0.0;
    WidthReadings readings; // the processor's readings after the last block
    std::optional<ClipReport> clipping; // for integer outputs
};

// Called with the fraction of the input processed so far, 0 to 1.
using ProgressCallback = std::function<void (double)>;

// Runs the job's input through a SumfloorProcessor of its own into the output
// file, and draws the plot if the job asks for one. Fails, leaving neither
// output nor plot, on any error or when cancel becomes true, but for one: a plot
// that cannot be moved into place once the output is fails the job and leaves
// the output written.
FileReport renderFile (const RenderJob& job, const std::atomic<bool>& cancel, const ProgressCallback& progress);

// The parameter values a processor runs with for the settings.
AppliedSettings appliedSettingsFor (const RenderSettings& settings);

// The failure of a job that cancel stopped.
juce::String interruptedError (const RenderJob& job);

} // namespace sumfloor::render
