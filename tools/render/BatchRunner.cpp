#include "BatchRunner.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace sumfloor::render
{

void renderAll (const std::vector<RenderJob>& jobs, int threads, const std::atomic<bool>& cancel,
                const JobProgress& progress, const JobReported& reported)
{
    std::vector<std::optional<FileReport>> reports (jobs.size());
    std::atomic<size_t> nextJob { 0 };
    std::mutex lock;
    std::condition_variable finished;

    const auto work = [&]
    {
        for (auto index = nextJob++; index < jobs.size(); index = nextJob++)
        {
            auto report = renderFile (jobs[index], cancel, [&] (double fraction) { progress (index, fraction); });

            const std::lock_guard guard (lock);
            reports[index] = std::move (report);
            finished.notify_one();
        }
    };

    std::vector<std::thread> workers;

    for (size_t i = 0; i < std::min ((size_t) threads, jobs.size()); ++i)
        workers.emplace_back (work);

    for (size_t index = 0; index < jobs.size(); ++index)
    {
        std::unique_lock guard (lock);
        finished.wait (guard, [&] { return reports[index].has_value(); });
        const auto report = *reports[index];
        guard.unlock();
        reported (index, report);
    }

    for (auto& worker : workers)
        worker.join();
}

} // namespace sumfloor::render
