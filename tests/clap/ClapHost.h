#pragma once

// A CLAP host of the tests' own, written from the CLAP headers: it opens a .clap
// file with dlopen (LoadLibrary on Windows), walks its factory, and creates, activates and runs a plug-in
// with the calls on the threads CLAP names. The calls here are made on the
// host's main thread (the thread that created the instance); the audio runs on
// an audio thread of the host's, one per run. A callback the plug-in requests
// (from any thread) is made in the host's event loop. The host offers the plug-in the
// params, thread-check, log, timer-support and posix-fd-support extensions and
// records each callback made on a thread other than the one CLAP allows.
//
// Nothing here knows the plug-in it hosts.

#include "../common/AllocationCounting.h"

#include <clap/clap.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sumfloor::clapharness
{

// An opened .clap file whose entry has been initialised.
class Library
{
public:
    // The library at the path, or none, with the reason in `error`.
    static std::unique_ptr<Library> open (const std::string& path, std::string& error);
    ~Library();

    const clap_plugin_entry& entry() const { return *entryPoint; }
    const clap_plugin_factory* factory() const { return pluginFactory; }
    std::vector<const clap_plugin_descriptor*> descriptors() const;

private:
    Library (void* handleIn, const clap_plugin_entry* entryIn);

    void* handle;
    const clap_plugin_entry* entryPoint;
    const clap_plugin_factory* pluginFactory = nullptr;
};

// A parameter event the host sends inside a block of a run.
struct ParameterEvent
{
    uint32_t block, offset;
    clap_id id;
    double value;
};

// A parameter event the plug-in sent the host: a value (with its value) or a
// gesture's begin or end.
struct SentEvent
{
    uint16_t type;
    clap_id id;
    double value;

    bool operator== (const SentEvent& other) const { return type == other.type && id == other.id && value == other.value; }
};

// What a run on the audio thread gave back.
struct Run
{
    juce::AudioBuffer<float> audio;
    bool processed = false;          // every process call returned a status other than an error
    sumfloor::test::Counts counts {}; // allocations, frees and locks of the process (and reset) calls
    std::vector<SentEvent> sent;     // the plug-in's parameter events
};

// The extensions for the plug-in's message loop that the host offers.
struct LoopSupport
{
    bool posixFd = true, timer = true;
};

class Instance
{
public:
    // Creates and initialises the plug-in of the id; `plugin` is null when that fails.
    Instance (const Library& library, const char* id, LoopSupport loopSupport = {});
    ~Instance();

    const clap_plugin* plugin = nullptr;

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin == nullptr ? nullptr : static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    bool activate (double sampleRate, uint32_t maximumFrames);
    void deactivate();

    // The audio through the plug-in in blocks of the given length, with the
    // events, on an audio thread of its own; in place when asked, and after a
    // reset of the plug-in (on that thread) when asked.
    Run process (const juce::AudioBuffer<float>& input, uint32_t blockLength,
                 const std::vector<ParameterEvent>& events = {}, bool inPlace = false, bool resetFirst = false);

    // The parameter's value and its text through the params extension.
    std::optional<double> value (clap_id id) const;
    std::optional<std::string> text (clap_id id, double value) const;

    // Parameter events sent with the params extension's flush (not processing),
    // and the events the plug-in sends back.
    std::vector<SentEvent> flush (const std::vector<ParameterEvent>& events);
    // The same on an audio thread, between start_processing and stop_processing,
    // as a host flushes while it processes: its counts and the events sent back.
    Run flushWhileProcessing (const std::vector<ParameterEvent>& events);

    // The state through the state extension: what save writes (none when it
    // fails), and whether load, reading the bytes in pieces of at most the given
    // size, succeeds. A failing stream fails every read after the given count of bytes.
    std::optional<std::vector<char>> save() const;
    bool load (const std::vector<char>& bytes, size_t piece = 4096, std::optional<size_t> failAfter = std::nullopt);

    // Runs the host's event loop for the time (none: one pass): the callback the
    // plug-in requested, the plug-in's file descriptors when they are ready (the
    // thread's window messages on Windows), and its timers when they are due.
    void runEventLoop (int milliseconds);

    // Callbacks made on a thread that CLAP does not allow for them.
    int threadViolations() const { return violations.load(); }
    int rescans() const { return rescanCount; }
    int flushRequests() const { return flushRequestCount.load(); }
    int callbackRequests() const { return callbackRequestCount.load(); }
    size_t registeredFds() const { return fds.size(); }
    size_t registeredTimers() const { return timers.size(); }

private:
    static Instance& self (const clap_host* host) { return *static_cast<Instance*> (host->host_data); }
    bool onMainThread() const { return std::this_thread::get_id() == mainThread; }
    bool onAudioThread() const { return std::this_thread::get_id() == audioThread.load(); }
    void requireMainThread() const;
    const void* hostExtension (const char* id) const;
    // Waits at most the time for the plug-in's ready descriptors (or window
    // messages), and serves them.
    void serveReadyEvents (int timeoutMilliseconds);
    void serveRequestedCallback();

    struct Timer
    {
        uint32_t period;
        double due;
    };

    clap_host host {};
    const LoopSupport offered;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<std::thread::id> audioThread {};
    mutable std::atomic<int> violations { 0 };
    int rescanCount = 0;
    std::atomic<int> flushRequestCount { 0 };
    std::atomic<int> callbackRequestCount { 0 };
    std::atomic<bool> callbackRequested { false };
    bool active = false;
    std::map<int, clap_posix_fd_flags_t> fds;
    std::map<clap_id, Timer> timers;
    clap_id nextTimer = 1;
};

} // namespace sumfloor::clapharness
