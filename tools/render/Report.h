#pragma once

#include "FileRenderer.h"

namespace sumfloor::render
{

// The settings a job ran with, as the JSON line gives them: freq, slope, width,
// listen, block.
juce::var settingsObject (const AppliedSettings& settings);

// The two readings of a successful job in words: "input 80.1 %, output 0.3 %".
juce::String readingsText (const FileReport& report);

// For an integer output, its peak level and how many samples clipped:
// "; peak +6.0 dBFS, 2785 samples clipped"; empty for others.
juce::String levelText (const FileReport& report);

// Everything about the job and its outcome as one JSON object on one line:
// input, output (and plot), settings, sample rate, frames, whether the input was
// truncated, the two readings, for integer outputs clipped_samples and
// peak_dbfs (null for silence), status ("ok" or "failed") and, for a failed job,
// the error; a failed job's sample rate, frames, truncation and readings are null.
juce::String jsonLine (const RenderJob& job, const FileReport& report);

} // namespace sumfloor::render
