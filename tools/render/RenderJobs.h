#pragma once

#include "FileRenderer.h"
#include "RenderOptions.h"

#include <vector>

namespace sumfloor::render
{

struct JobList
{
    std::vector<RenderJob> jobs;
    juce::String error; // a problem with the whole call, such as a missing --out-dir folder
};

// One job per input, with its output and plot paths. With --out-dir, a job
// whose output or plot would overwrite an input, or the output or plot of a job
// before it, is refused; the others are unaffected.
JobList makeJobs (const RenderOptions& options);

} // namespace sumfloor::render
