#pragma once

#include "FileRenderer.h"

namespace sumfloor::render
{

// The settings a job ran with, as the JSON line gives them: the parameters by
// their ids (freq, slope, width, listen) and the block size (block); and back.
juce::var settingsObject (const AppliedSettings& settings);
AppliedSettings settingsFrom (const juce::var& settings);

// The two readings of a successful job in words: "input 80.1 %, output 0.3 %".
juce::String readingsText (const FileReport& report);

// For an integer output, its peak level and how many samples clipped:
// "; peak +6.0 dBFS, 2785 samples clipped"; empty for others.
juce::String levelText (const FileReport& report);

// Everything about the job and its outcome as one JSON object on one line:
// input, output (and plot), settings, sample rate, frames, whether the input was
// truncated, the two readings, for integer outputs clipped_samples and
// peak_dbfs (null for silence), the warnings where there are any, status ("ok"
// or "failed") and, for a failed job, the error; a failed job's sample rate,
// frames, truncation and readings are null. A rendering process tells its
// parent its report in this form, which reportFrom reads back.
juce::String jsonLine (const RenderJob& job, const FileReport& report);

// The report of a JSON line of jsonLine, parsed.
FileReport reportFrom (const juce::var& line);

} // namespace sumfloor::render
