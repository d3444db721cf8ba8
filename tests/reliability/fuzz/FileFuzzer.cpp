// libFuzzer entry: arbitrary bytes as an input file, through the renderer's read
// and render path (renderFile) into a WAV, as a user's file of any of the four
// formats goes: the reader is chosen by the bytes, not by a name. Any crash or
// sanitizer finding is a finding, but for one, left out by name:
//
// A division by zero (SIGFPE) inside libvorbis, which a damaged Vorbis setup
// header causes in its decoder. libvorbis is the system's library, which the
// project cannot change; the renderer contains the crash by rendering each file
// in a process of its own. Inputs that libvorbis may decode (any that hold an
// Ogg page's capture pattern, "OggS") are therefore rendered here in a child
// process too, and a child that dies of SIGFPE at an instruction inside a
// library whose file name contains "libvorbis" is passed over; any other death
// of the child aborts the run like a crash. The child's coverage is lost to the
// fuzzer, but libvorbis is not instrumented, and what the renderer does with a
// reader is the same for all four formats.

#include "FileRenderer.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace
{
using namespace sumfloor::render;

constexpr int libvorbisDividedByZero = 86;

const juce::File& workFolder()
{
    static const auto folder = []
    {
        auto made = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("sumfloor-file-fuzz-" + juce::String (::getpid()));
        made.createDirectory();
        return made;
    }();

    return folder;
}

juce::File inputFile() { return workFolder().getChildFile ("input"); }

void renderInput()
{
    RenderJob job;
    job.input = inputFile();
    job.output = workFolder().getChildFile ("output.wav");
    job.formatName = "wav";
    job.overwrite = true;

    const std::atomic<bool> cancel { false };
    renderFile (job, cancel, [] (double) {});
}

void exitIfInLibvorbis (int, siginfo_t* info, void*)
{
    Dl_info library {};

    if (::dladdr (info->si_addr, &library) != 0 && library.dli_fname != nullptr && std::strstr (library.dli_fname, "libvorbis") != nullptr)
        ::_exit (libvorbisDividedByZero);

    std::signal (SIGFPE, SIG_DFL);
    std::raise (SIGFPE);
}

[[noreturn]] void renderInputAsChild()
{
    juce::initialiseJuce_GUI();
    struct sigaction action {};
    action.sa_sigaction = exitIfInLibvorbis;
    action.sa_flags = SA_SIGINFO;
    ::sigaction (SIGFPE, &action, nullptr);
    renderInput();
    ::_exit (0);
}

// The children that render Ogg inputs are forked by a process of their own,
// itself forked before the first input and before the framework is set up: this
// process starts the framework's timer thread with its first processor, and a
// child forked from a process of several threads may inherit a lock that another
// thread held; and children that shared this process's message queue would fill
// its one socket between them. On each request the starter forks a child, which
// sets up the framework for itself, and replies with the child's wait status.
class ChildStarter
{
public:
    void start()
    {
        int requests[2], replies[2];

        if (::pipe (requests) != 0 || ::pipe (replies) != 0)
            std::abort();

        if (::fork() == 0)
        {
            ::close (requests[1]);
            ::close (replies[0]);
            serve (requests[0], replies[1]);
        }

        ::close (requests[0]);
        ::close (replies[1]);
        toStarter = requests[1];
        fromStarter = replies[0];
    }

    int renderInChild() const
    {
        const char request = 'r';
        int status = -1;

        if (! transfer (::write, toStarter, const_cast<char*> (&request), 1) || ! transfer (::read, fromStarter, &status, sizeof (status)))
            std::abort();

        return status;
    }

private:
    // One whole write or read, however often a signal interrupts it: libFuzzer's
    // timer interrupts this process every few seconds.
    template <typename Call>
    static bool transfer (Call call, int fd, void* data, size_t size)
    {
        ssize_t done = -1;

        do
            done = call (fd, data, size);
        while (done < 0 && errno == EINTR);

        return done == (ssize_t) size;
    }

    [[noreturn]] static void serve (int requests, int replies)
    {
        for (char request = 0; transfer (::read, requests, &request, 1);)
        {
            const auto pid = ::fork();

            if (pid == 0)
                renderInputAsChild();

            int status = 0;

            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

            if (! transfer (::write, replies, &status, sizeof (status)))
                break;
        }

        ::_exit (0); // the fuzzer has gone
    }

    int toStarter = -1, fromStarter = -1;
};

ChildStarter childStarter;

void renderInputInChild()
{
    const auto status = childStarter.renderInChild();

    if (WIFEXITED (status) && (WEXITSTATUS (status) == 0 || WEXITSTATUS (status) == libvorbisDividedByZero))
        return;

    std::fprintf (stderr, "the child rendering an Ogg input ended with %s %d\n",
                  WIFSIGNALED (status) ? "signal" : "status", WIFSIGNALED (status) ? WTERMSIG (status) : WEXITSTATUS (status));
    std::abort();
}
} // namespace

// The framework is set up once and never shut down: the process ends with it in
// use, and a shutdown among the static destructors would run after theirs.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    workFolder();
    childStarter.start();
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes (reinterpret_cast<const char*> (data), size);
    inputFile().replaceWithData (data, size);

    if (bytes.find ("OggS") != std::string_view::npos)
        renderInputInChild();
    else
        renderInput();

    return 0;
}
