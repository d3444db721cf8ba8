// sumfloor-render: runs audio files through the Sumfloor processor.

#include "BatchRunner.h"
#include "RenderJobs.h"
#include "RenderOptions.h"
#include "Report.h"
#include "TestSignal.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace
{
using namespace sumfloor::render;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Progress is shown only on a terminal, and only once rendering has taken long
// enough to wait for.
constexpr double progressDelaySeconds = 1.0;

std::atomic<bool> cancelRequested { false };

void requestCancel (int)
{
    cancelRequested.store (true);
}

void installCancelHandlers()
{
    std::signal (SIGINT, requestCancel);
    std::signal (SIGTERM, requestCancel);
    std::signal (SIGHUP, requestCancel);
}

int fail (const juce::String& message, int status)
{
    std::fprintf (stderr, "sumfloor-render: %s\n", message.toRawUTF8());
    return status;
}

// One status line on standard error, "Rendering 42 %" for one file and
// "[2/5] name.wav 42 %" for several, naming the file that last made progress.
// Report lines are printed through it so that they never run into the status line.
class TerminalProgress
{
public:
    TerminalProgress (const std::vector<RenderJob>& jobsToShow, bool batch)
        : jobs (jobsToShow), numbered (batch), enabled (isatty (STDERR_FILENO) != 0) {}

    ~TerminalProgress() { clear(); }

    void update (size_t index, double fraction)
    {
        const std::lock_guard guard (lock);
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! enabled || now - startMs < progressDelaySeconds * 1000.0)
            return;

        const auto percent = (int) (fraction * 100.0);

        if (percent == lastPercent && index == lastIndex)
            return;

        const auto status = numbered ? prefix (index, jobs.size()) + jobs[index].input.getFileName() + " "
                                     : juce::String ("Rendering ");
        clearLocked();
        shownLength = std::fprintf (stderr, "%s%3d %%", status.toRawUTF8(), percent);
        std::fflush (stderr);
        lastPercent = percent;
        lastIndex = index;
    }

    void print (std::FILE* stream, const juce::String& line)
    {
        const std::lock_guard guard (lock);
        clearLocked();
        std::fprintf (stream, "%s\n", line.toRawUTF8());
        std::fflush (stream);
    }

    static juce::String prefix (size_t index, size_t count)
    {
        return "[" + juce::String (index + 1) + "/" + juce::String (count) + "] ";
    }

private:
    void clear()
    {
        const std::lock_guard guard (lock);
        clearLocked();
    }

    void clearLocked()
    {
        if (shownLength > 0)
            std::fprintf (stderr, "\r%*s\r", shownLength, "");

        shownLength = 0;
    }

    const std::vector<RenderJob>& jobs;
    const bool numbered;
    const bool enabled;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    std::mutex lock;
    int shownLength = 0;
    int lastPercent = -1;
    size_t lastIndex = 0;
};

int render (const RenderOptions& options)
{
    const auto list = makeJobs (options);

    if (list.error.isNotEmpty())
        return fail (list.error, exitUsage);

    const auto& jobs = list.jobs;
    const auto batch = options.isBatch();
    TerminalProgress progress (jobs, batch);
    auto failures = 0;

    renderAll (jobs, options.jobs, cancelRequested,
               [&] (size_t index, double fraction) { progress.update (index, fraction); },
               [&] (size_t index, const FileReport& report)
               {
                   const auto prefix = batch ? TerminalProgress::prefix (index, jobs.size()) : juce::String();

                   if (report.result.failed())
                   {
                       ++failures;
                       progress.print (stderr, "sumfloor-render: " + prefix + report.result.getErrorMessage());
                   }

                   if (options.json)
                       progress.print (stdout, jsonLine (jobs[index], report));
                   else if (report.result.wasOk())
                       progress.print (stdout, batch ? prefix + jobs[index].input.getFullPathName() + " -> "
                                                       + jobs[index].output.getFullPathName() + ": low-band width: "
                                                       + readingsText (report)
                                                     : "Low-band width: " + readingsText (report));
               });

    return failures == 0 ? 0 : exitFailure;
}

int generate (const RenderOptions& options)
{
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.outputPath));

    if (const auto result = generateTestSignal (output); result.failed())
        return fail (result.getErrorMessage(), exitFailure);

    std::printf ("Wrote test signal %s\n", output.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    const auto parsed = parseCommandLine ({ argv + 1, argv + argc }, juce::SystemStats::getNumCpus());

    if (! parsed.error.empty())
        return fail (parsed.error, exitUsage);

    switch (parsed.options.mode)
    {
        case RenderOptions::Mode::help:
            std::fputs (helpText().c_str(), stdout);
            return 0;

        case RenderOptions::Mode::generate:
            return generate (parsed.options);

        case RenderOptions::Mode::render:
            break;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    installCancelHandlers();
    return render (parsed.options);
}
