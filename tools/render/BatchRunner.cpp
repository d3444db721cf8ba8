#include "BatchRunner.h"

#include "Report.h"
#include "StagedFile.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sumfloor::render
{
namespace
{
// A child tells its parent over a pipe, one line each: "s" and the settings it
// renders with (before it reads any of its input), "p" and the fraction done while
// it renders, then "r" and its report as its JSON line (jsonLine, reportFrom).
constexpr char settingsLine = 's', progressLine = 'p', reportLine = 'r';
constexpr double stopGraceMs = 500.0, pollMs = 50.0;

void sendLine (int fd, const juce::String& line)
{
    const auto text = line.toStdString() + "\n";

    for (size_t sent = 0; sent < text.size();)
    {
        const auto written = ::write (fd, text.data() + sent, text.size() - sent);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return; // the parent is gone; nobody is left to tell

        sent += (size_t) written;
    }
}

// The child's part: render the job, tell the parent, and leave without running
// the parent's exit handlers or flushing its copies of the parent's buffers. The
// framework is set up here, in each child, and never in the parent: each child
// then has a message queue of its own, where children that shared the parent's
// would fill its one socket between them, and block on it.
[[noreturn]] void renderInChild (const RenderJob& job, int fd, const std::atomic<bool>& cancel)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    sendLine (fd, settingsLine + juce::JSON::toString (settingsObject (appliedSettingsFor (job.settings)), true));
    int shownPermille = -1;
    const auto report = renderFile (job, cancel, [&] (double fraction)
    {
        if (const auto permille = (int) (fraction * 1000.0); permille != shownPermille)
        {
            shownPermille = permille;
            sendLine (fd, progressLine + juce::String (fraction, 6));
        }
    });

    sendLine (fd, reportLine + jsonLine (job, report));
    ::_exit (0);
}

juce::String signalName (int signalNumber)
{
    const auto* abbreviation = ::sigabbrev_np (signalNumber);
    const juce::String name = abbreviation != nullptr ? "SIG" + juce::String (abbreviation) : "signal " + juce::String (signalNumber);
    return name + " (" + juce::String (::strsignal (signalNumber)) + ")";
}

struct Child
{
    size_t index;
    pid_t pid;
    int fd;
    std::string received;
    AppliedSettings settings;
    std::optional<FileReport> report;
};

class Batch
{
public:
    Batch (const std::vector<RenderJob>& jobsToRun, int maxProcesses, const std::atomic<bool>& cancelFlag,
           const JobProgress& progressCallback, const JobReported& reportedCallback)
        : jobs (jobsToRun),
          processes ((size_t) juce::jmax (1, maxProcesses)),
          cancel (cancelFlag),
          progress (progressCallback),
          reported (reportedCallback),
          reports (jobsToRun.size())
    {
    }

    void run()
    {
        removeStaleFiles();

        while (nextToReport < jobs.size())
        {
            startJobs();
            stopChildrenOnCancel();
            receive();
            reportInOrder();
        }
    }

private:
    void removeStaleFiles() const
    {
        std::set<juce::String> folders;

        for (const auto& job : jobs)
            for (const auto& written : { job.output, job.plot })
                if (written != juce::File())
                    folders.insert (written.getParentDirectory().getFullPathName());

        for (const auto& folder : folders)
            removeStaleStagedFiles (juce::File (folder));
    }

    // After cancel, jobs not started are reported as interrupted with the
    // settings a child told for the same options (all jobs of one command line
    // share them), and only where none has, started, to end at once and tell
    // them: the parent itself never makes a processor, so that it stays the one
    // thread it must be to fork.
    void startJobs()
    {
        for (; nextToStart < jobs.size(); ++nextToStart)
        {
            const auto& job = jobs[nextToStart];

            if (cancel.load() && told && sameOptions (told->first, job.settings))
                reports[nextToStart] = failedReport (told->second, interruptedError (job));
            else if (children.size() < processes)
                start (nextToStart);
            else
                break;
        }
    }

    static bool sameOptions (const RenderSettings& a, const RenderSettings& b)
    {
        return a.freq == b.freq && a.slopeIndex == b.slopeIndex && a.width == b.width && a.listen == b.listen
            && a.blockSize == b.blockSize;
    }

    void start (size_t index)
    {
        int fds[2];

        if (::pipe2 (fds, O_CLOEXEC) != 0)
        {
            reports[index] = failedReport ({}, "cannot start rendering: " + juce::String (std::strerror (errno)));
            return;
        }

        const auto pid = ::fork();

        if (pid == 0)
        {
            ::close (fds[0]);
            renderInChild (jobs[index], fds[1], cancel);
        }

        ::close (fds[1]);

        if (pid < 0)
        {
            ::close (fds[0]);
            reports[index] = failedReport ({}, "cannot start rendering: " + juce::String (std::strerror (errno)));
            return;
        }

        children.push_back ({ index, pid, fds[0], {}, {}, std::nullopt });
    }

    void stopChildrenOnCancel()
    {
        if (! cancel.load() || children.empty())
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! stopAskedMs)
        {
            stopAskedMs = now;

            for (const auto& child : children)
                ::kill (child.pid, SIGTERM);
        }
        else if (now - *stopAskedMs > stopGraceMs)
        {
            for (const auto& child : children)
                ::kill (child.pid, SIGKILL);
        }
    }

    void receive()
    {
        std::vector<pollfd> polled;

        for (const auto& child : children)
            polled.push_back ({ child.fd, POLLIN, 0 });

        if (::poll (polled.data(), (nfds_t) polled.size(), (int) pollMs) <= 0)
            return;

        for (size_t i = polled.size(); i-- > 0;)
            if (polled[i].revents != 0 && ! read (children[i]))
            {
                finish (children[i]);
                children.erase (children.begin() + (std::ptrdiff_t) i);
            }
    }

    // Takes what the child sent; false once it has closed its end.
    bool read (Child& child)
    {
        char buffer[4096];
        const auto got = ::read (child.fd, buffer, sizeof (buffer));

        if (got < 0)
            return errno == EINTR || errno == EAGAIN;

        if (got == 0)
            return false;

        child.received.append (buffer, (size_t) got);

        for (auto end = child.received.find ('\n'); end != std::string::npos; end = child.received.find ('\n'))
        {
            const juce::String line (child.received.substr (0, end));
            child.received.erase (0, end + 1);

            if (line.startsWithChar (settingsLine))
            {
                child.settings = settingsFrom (juce::JSON::parse (line.substring (1)));
                told = std::make_pair (jobs[child.index].settings, child.settings);
            }
            else if (line.startsWithChar (progressLine))
                progress (child.index, line.substring (1).getDoubleValue());
            else if (line.startsWithChar (reportLine))
                child.report = reportFrom (juce::JSON::parse (line.substring (1)));
        }

        return true;
    }

    void finish (Child& child)
    {
        ::close (child.fd);
        int status = 0;

        while (::waitpid (child.pid, &status, 0) < 0 && errno == EINTR) {}

        const auto& job = jobs[child.index];

        for (const auto& written : { job.output, job.plot })
            if (written != juce::File())
                stagedFileFor (written, (int) child.pid).deleteFile();

        if (child.report && WIFEXITED (status) && WEXITSTATUS (status) == 0)
            reports[child.index] = *child.report;
        else if (stopAskedMs)
            reports[child.index] = failedReport (child.settings, interruptedError (job));
        else if (WIFSIGNALED (status))
            reports[child.index] = failedReport (child.settings, "rendering " + job.input.getFullPathName()
                                                                     + " failed: its process was killed by " + signalName (WTERMSIG (status)));
        else
            reports[child.index] = failedReport (child.settings, "rendering " + job.input.getFullPathName()
                                                                     + " failed: its process ended with status "
                                                                     + juce::String (WEXITSTATUS (status)) + " before reporting");
    }

    static FileReport failedReport (const AppliedSettings& settings, const juce::String& error)
    {
        FileReport report;
        report.result = juce::Result::fail (error);
        report.settings = settings;
        return report;
    }

    void reportInOrder()
    {
        for (; nextToReport < jobs.size() && reports[nextToReport]; ++nextToReport)
            reported (nextToReport, *reports[nextToReport]);
    }

    const std::vector<RenderJob>& jobs;
    const size_t processes;
    const std::atomic<bool>& cancel;
    const JobProgress& progress;
    const JobReported& reported;
    std::vector<std::optional<FileReport>> reports;
    std::vector<Child> children;
    size_t nextToStart = 0, nextToReport = 0;
    std::optional<double> stopAskedMs;
    std::optional<std::pair<RenderSettings, AppliedSettings>> told; // the options and settings a child told last
};
} // namespace

void renderAll (const std::vector<RenderJob>& jobs, int processes, const std::atomic<bool>& cancel,
                const JobProgress& progress, const JobReported& reported)
{
    Batch (jobs, processes, cancel, progress, reported).run();
}

} // namespace sumfloor::render
