// sumfloor-render: runs an audio file through the Sumfloor processor.

#include "FileRenderer.h"
#include "RenderOptions.h"
#include "TestSignal.h"

#include <juce_events/juce_events.h>

#include <csignal>
#include <cstdio>

#if defined(_WIN32)
 #include <io.h>
#else
 #include <unistd.h>
#endif

namespace
{
using namespace sumfloor::render;

constexpr int exitFailure = 1;
constexpr int exitUsage = 2;

// Progress is shown only on a terminal, and only for files long enough to wait for.
constexpr double progressMinimumSeconds = 1.0;

std::atomic<bool> cancelRequested { false };

void requestCancel (int)
{
    cancelRequested.store (true);
}

void installCancelHandlers()
{
    std::signal (SIGINT, requestCancel);
    std::signal (SIGTERM, requestCancel);
#if defined(SIGHUP) // not on Windows
    std::signal (SIGHUP, requestCancel);
#endif
}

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

class TerminalProgress
{
public:
    TerminalProgress() : enabled (isTerminal (stderr)) {}

    ~TerminalProgress()
    {
        if (shown)
            std::fprintf (stderr, "\r%*s\r", 30, "");
    }

    void update (double fraction)
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! enabled || now - startMs < progressMinimumSeconds * 1000.0)
            return;

        const auto percent = (int) (fraction * 100.0);

        if (percent != lastPercent)
        {
            std::fprintf (stderr, "\rRendering %3d %%", percent);
            std::fflush (stderr);
            lastPercent = percent;
            shown = true;
        }
    }

private:
    const bool enabled;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    int lastPercent = -1;
    bool shown = false;
};

int render (const RenderOptions& options)
{
    WidthReadings readings;
    juce::Result result = juce::Result::ok();

    {
        TerminalProgress progress;
        result = renderFile (options, cancelRequested, [&] (double fraction) { progress.update (fraction); }, readings);
    }

    if (result.failed())
        return fail (result.getErrorMessage(), exitFailure);

    std::printf ("Low-band width: input %.1f %%, output %.1f %%\n", (double) readings.in, (double) readings.out);
    return 0;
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
    const auto parsed = parseCommandLine ({ argv + 1, argv + argc });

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
