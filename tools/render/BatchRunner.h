#pragma once

#include "FileRenderer.h"

#include <atomic>
#include <functional>
#include <vector>

namespace sumfloor::render
{

// Told when job `index` has processed `fraction` of its input; called from the
// rendering threads.
using JobProgress = std::function<void (size_t index, double fraction)>;

// Told each job's report, in the order of the jobs, on the calling thread.
using JobReported = std::function<void (size_t index, const FileReport& report)>;

// Renders the jobs on up to `threads` threads at once, each job with a
// processor of its own, so that every output is the same whatever the number
// of threads. Returns when every job has been reported.
void renderAll (const std::vector<RenderJob>& jobs, int threads, const std::atomic<bool>& cancel,
                const JobProgress& progress, const JobReported& reported);

} // namespace sumfloor::render
