#pragma once

#include "FileRenderer.h"

namespace sumfloor::render
{

// The two readings of a successful job in words: "input 80.1 %, output 0.3 %".
juce::String readingsText (const FileReport& report);

// Everything about the job and its outcome as one JSON object on one line:
// input, output (and plot), settings, sample rate, frames, the two readings,
// status ("ok" or "failed") and, for a failed job, the error; a failed job's
// sample rate, frames and readings are null.
juce::String jsonLine (const RenderJob& job, const FileReport& report);

} // namespace sumfloor::render
