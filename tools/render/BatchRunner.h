#pragma once

#include "FileRenderer.h"

#include <atomic>
#include <functional>
#include <vector>

namespace sumfloor::render
{

// Told when job `index` has processed `fraction` of its input.
using JobProgress = std::function<void (size_t index, double fraction)>;

// Told each job's report, in the order of the jobs.
using JobReported = std::function<void (size_t index, const FileReport& report)>;

// Renders each job in a child process of its own, up to `processes` at once,
// so that an input that crashes a decoder costs only its own job: that job is
// reported as failed with the signal that ended it, and its staged files are
// removed. Every output is the same whatever the number of processes. Before
// the first job, the staged files of earlier runs whose process is gone are
// removed from the output folders. When cancel becomes true, the running
// children are asked to stop (SIGTERM) and ended (SIGKILL) if they have not
// within half a second; jobs not yet started are reported as interrupted.
// Everything is called and returns on the calling thread, which must be the
// process's only thread, in a process that has not set up the framework's
// message queue (each child sets up its own).
void renderAll (const std::vector<RenderJob>& jobs, int processes, const std::atomic<bool>& cancel,
                const JobProgress& progress, const JobReported& reported);

} // namespace sumfloor::render
