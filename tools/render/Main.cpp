// sumfloor-render: runs audio files through the Sumfloor processor.

#include "BatchRunner.h"
#include "RenderJobs.h"
#include "RenderOptions.h"
#include "Report.h"
#include "TestSignal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>

#if defined(_WIN32)
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
using namespace sumfloor::render;

// Status 1 is for work that was started and failed, a file or the test signal; status 2 is for a
// call refused before that, by the parser or by makeJobs.
constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Written by the signal handler and handed to renderAll. It is atomic because the handler can
// interrupt any point of the program.
std::atomic<bool> cancelRequested { false };

// Does nothing but set the flag: a handler may not allocate, print or lock, so the stopping itself
// is left to the code that is given the flag.
void requestCancel (int)
{
    cancelRequested.store (true);
}

// Called only once the mode is known to be rendering, so help and test signal generation keep the
// default reaction to Ctrl-C.
void installSignalHandlers()
{
    std::signal (SIGINT, requestCancel);
    std::signal (SIGTERM, requestCancel);
    std::signal (SIGHUP, requestCancel);
    // A file size limit then fails the write ("File too large"), which is
    // reported like a full disk, instead of killing the process.
    std::signal (SIGXFSZ, SIG_IGN);
}

// Hands the status back so that a caller can print and leave in one statement.
int fail (const juce::String& message, int status)
{
    std::fprintf (stderr, "sumfloor-render: %s\n", message.toRawUTF8());
    return status;
}

bool isTerminal (std::FILE* stream)
{
#if defined(_WIN32)
    return _isatty (_fileno (stream)) != 0;
#else
    return isatty (fileno (stream)) != 0;
#endif
}

// One status line on standard error, redrawn at most ten times a second:
// "Rendering 42 %" for one file; for several, the first file still running,
// "[2/5] name.wav 42 %", and how many run and are done when more than one runs.
// Report lines are printed through it so that they never run into the status line.
class TerminalProgress
{
public:
    // Keeps a reference to the jobs, which must outlive this object; render declares them first,
    // so they do.
    TerminalProgress (const std::vector<RenderJob>& jobsToShow, bool batch)
        : jobs (jobsToShow),
          numbered (batch),
          enabled (isTerminal (stderr)),
          fractions (jobsToShow.size(), notStarted)
    {
    }

    // Without this the shell's next prompt would start behind what is left of the status line.
    ~TerminalProgress() { clear(); }

    // Called with each child's progress as it arrives.
    void update (size_t index, double fraction)
    {
        // Stored before the checks below, so an update that draws nothing still counts in the next
        // line drawn.
        fractions[index] = fraction;

        const auto now = juce::Time::getMillisecondCounterHiRes();

        // Runs shorter than a second show no status. After that, updates at 1000, 1050 and 1120 ms
        // draw at the first and the third, as the second comes only 50 ms after a drawing.
        if (! enabled || now - startMs < delayMs || now - drawnMs < redrawMs)
            return;

        drawnMs = now;
        // Wiped first because a shorter text would leave the tail of a longer one standing.
        clear();
        const auto status = statusText();
        std::fputs (status.toRawUTF8(), stderr);
        std::fflush (stderr);
        shownLength = status.length();
    }

    void print (std::FILE* stream, const juce::String& line)
    {
        // The status line is not drawn again here; the next update that is due brings it back
        // below the printed line.
        clear();
        std::fprintf (stream, "%s\n", line.toRawUTF8());
        std::fflush (stream);
    }

    static juce::String prefix (size_t index, size_t count)
    {
        // The index counts from 0: index 1 of 5 gives "[2/5] ".
        return "[" + juce::String (index + 1) + "/" + juce::String (count) + "] ";
    }

private:
    static constexpr double notStarted = -1.0;
    static constexpr double delayMs = 1000.0, redrawMs = 100.0;

    static juce::String percentText (double fraction)
    {
        // The cast cuts rather than rounds, so 0.999 shows 99 % and 100 % appears only when the
        // input is processed whole.
        return juce::String ((int) (fraction * 100.0)) + " %";
    }

    // Works from the stored fractions alone. With 1.0, 0.5, 0.25 and two not started, it counts
    // one done and two running and gives "[2/5] name.wav 50 % (2 running, 1 of 5 done)".
    juce::String statusText() const
    {
        if (! numbered)
            return "Rendering " + percentText (fractions.front());

        std::optional<size_t> first;
        int running = 0, done = 0;

        for (size_t i = 0; i < fractions.size(); ++i)
        {
            const auto fraction = fractions[i];

            if (fraction >= 1.0)
                ++done;
            else if (fraction >= 0.0)
            {
                ++running;
                // Keeps the first index found, since value_or returns i only while first is empty.
                first = first.value_or (i);
            }
        }

        // Reached when no job lies between start and end, for example when the last one has just
        // arrived at 1.0; dereferencing first below needs this exit.
        if (! first)
            return prefix (fractions.size() - 1, fractions.size()) + "finishing";

        auto text = prefix (*first, jobs.size()) + jobs[*first].input.getFileName() + " " + percentText (fractions[*first]);

        if (running > 1)
            text << " (" << running << " running, " << done << " of " << (int) jobs.size() << " done)";

        return text;
    }

    // Blanks exactly the characters last drawn, then returns to the line's start. shownLength is
    // set only by a drawing, so no control characters go to a standard error that is no terminal.
    void clear()
    {
        if (shownLength > 0)
            std::fprintf (stderr, "\r%*s\r", shownLength, "");

        shownLength = 0;
    }

    const std::vector<RenderJob>& jobs;
    const bool numbered;
    const bool enabled;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    std::vector<double> fractions; // of each job's input processed; notStarted before its first block
    double drawnMs = 0.0;
    int shownLength = 0;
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
                   // Empty for a single file, so its messages carry no "[1/1]".
                   const auto prefix = batch ? TerminalProgress::prefix (index, jobs.size()) : juce::String();

                   for (const auto& warning : report.warnings)
                       progress.print (stderr, "sumfloor-render: " + prefix + "warning: " + warning);

                   if (report.result.failed())
                   {
                       ++failures;
                       progress.print (stderr, "sumfloor-render: " + prefix + report.result.getErrorMessage());
                   }

                   // With --json a failed file gets its line too, besides the message on standard
                   // error; in words, only a success writes to standard output.
                   if (options.json)
                       progress.print (stdout, jsonLine (jobs[index], report));
                   else if (report.result.wasOk())
                       progress.print (stdout, (batch ? prefix + jobs[index].input.getFullPathName() + " -> "
                                                        + jobs[index].output.getFullPathName() + ": low-band width: "
                                                      : juce::String ("Low-band width: "))
                                                   + readingsText (report) + levelText (report));
               });

    // One failed file is enough for a non-zero status, however many others succeeded.
    return failures == 0 ? 0 : exitFailure;
}

int generate (const RenderOptions& options)
{
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (options.outputPath));

    if (const auto result = generateTestSignal (output, options.overwrite); result.failed())
        return fail (result.getErrorMessage(), exitFailure);

    std::printf ("Wrote test signal %s\n", output.getFullPathName().toRawUTF8());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    // Skips the program's name. The processor count is only a default for --jobs, and the parser
    // brings it into the permitted range.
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

    installSignalHandlers();
    return render (parsed.options);
}
