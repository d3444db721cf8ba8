/*
 * Loads a CLAP plug-in library and drives an instance of a plug-in the way a host does, using the
 * calling thread and a short-lived audio thread. Library::open finds and initialises the entry
 * point; Instance then hands the plug-in a host structure whose callbacks lead back to that
 * instance. process and flushWhileProcessing record the audio thread's id for the thread checks
 * and join the thread before they return. runEventLoop serves the callbacks, timers and
 * descriptors that the plug-in has asked for. A Library must outlive its instances, because their
 * code lives in it.
 */
#include "ClapHost.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#if defined (_WIN32)
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <poll.h>
#endif

namespace sumfloor::clapharness
{
namespace
{
// The library's loading, as the system's loader does it.
#if defined (_WIN32)
void* loadLibrary (const std::string& path, std::string& error)
{
    // The path is UTF-8 and is widened here, so names outside the system's code page load too.
    auto* handle = LoadLibraryW (juce::String (juce::CharPointer_UTF8 (path.c_str())).toWideCharPointer());

    if (handle == nullptr)
        error = "LoadLibrary failed with error " + std::to_string (GetLastError());
    else
        sumfloor::test::countCallsOf (handle); // the DLL's own C++ runtime allocates and locks through these

    return reinterpret_cast<void*> (handle);
}

const void* librarySymbol (void* handle, const char* name)
{
    return reinterpret_cast<const void*> (GetProcAddress (static_cast<HMODULE> (handle), name));
}

void closeLibrary (void* handle) { FreeLibrary (static_cast<HMODULE> (handle)); }
#else
void* loadLibrary (const std::string& path, std::string& error)
{
    // RTLD_NOW resolves all symbols here, so a missing one shows up as a load error and not later
    // in the middle of a call. RTLD_LOCAL keeps the plug-in's symbols from serving libraries
    // loaded afterwards.
    auto* handle = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        error = dlerror();

    return handle;
}

const void* librarySymbol (void* handle, const char* name) { return dlsym (handle, name); }

void closeLibrary (void* handle) { dlclose (handle); }
#endif

double nowMilliseconds()
{
    // The steady clock never runs backwards, so due times hold when the system time is changed.
    // Only differences between two readings mean anything.
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The events of one block, in time order, as the plug-in reads them.
struct InputEvents
{
    InputEvents() = default;

    // All the events, at their offsets (their blocks aside).
    explicit InputEvents (const std::vector<ParameterEvent>& all)
    {
        for (const auto& event : all)
            add (event.offset, event.id, event.value);
    }

    std::vector<clap_event_param_value> events;
    // The list's context is this object's own address, so an InputEvents must stay where it was
    // built; a copy's list would still read the events of the original.
    clap_input_events list { this,
                             [] (const clap_input_events* l) { return (uint32_t) static_cast<const InputEvents*> (l->ctx)->events.size(); },
                             [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
                             {
                                 const auto& events = static_cast<const InputEvents*> (l->ctx)->events;
                                 return index < events.size() ? &events[index].header : nullptr;
                             } };

    // Events are kept in the order they are added and are not sorted. CLAP expects ascending times
    // within a block, so the caller has to add them that way.
    void add (uint32_t time, clap_id id, double value)
    {
        clap_event_param_value event {};
        // The size is that of the whole event, not of the header alone.
        event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = id;
        event.note_id = -1;
        // -1 is CLAP's wildcard: together with the note id above, it makes the value apply to the
        // parameter as a whole and not to one note, port, channel or key.
        event.port_index = event.channel = event.key = -1;
        event.value = value;
        events.push_back (event);
    }
};

// The plug-in's output events; its parameter events are kept (room is reserved
// before a run).
struct OutputEvents
{
    // Reserving here keeps push_back from allocating on the audio thread, where allocations are
    // counted as the plug-in's.
    explicit OutputEvents (size_t room) { events.reserve (room); }

    std::vector<SentEvent> events;
    clap_output_events list { this, [] (const clap_output_events* l, const clap_event_header* header)
                              {
                                  auto& events = static_cast<OutputEvents*> (l->ctx)->events;

                                  // Type numbers have a meaning only within their event space, so
                                  // other spaces are skipped. Once the reserved room is full,
                                  // further events are dropped, since storing one would allocate.
                                  if (header->space_id != CLAP_CORE_EVENT_SPACE_ID || events.size() == events.capacity())
                                      return true;

                                  if (header->type == CLAP_EVENT_PARAM_VALUE)
                                  {
                                      // The header is the first member of the event, so after the
                                      // type check the pointer can be read as the full event.
                                      const auto& event = *reinterpret_cast<const clap_event_param_value*> (header);
                                      events.push_back ({ header->type, event.param_id, event.value });
                                  }
                                  else if (header->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header->type == CLAP_EVENT_PARAM_GESTURE_END)
                                  {
                                      events.push_back ({ header->type, reinterpret_cast<const clap_event_param_gesture*> (header)->param_id, 0.0 });
                                  }

                                  return true;
                              } };
};
} // namespace

//==============================================================================
std::unique_ptr<Library> Library::open (const std::string& path, std::string& error)
{
    auto* handle = loadLibrary (path, error);

    if (handle == nullptr)
        return nullptr;

    const auto* entry = static_cast<const clap_plugin_entry*> (librarySymbol (handle, "clap_entry"));

    // The checks run from left to right: init is called only on an entry that exists and has a
    // compatible version. When one fails, the library is closed without deinit, which belongs to a
    // successful init.
    if (entry == nullptr || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (path.c_str()))
    {
        error = entry == nullptr ? "no clap_entry" : "the entry's version or init failed";
        closeLibrary (handle);
        return nullptr;
    }

    return std::unique_ptr<Library> (new Library (handle, entry));
}

// The factory may be fetched only after init has succeeded, which open ensures. It can be null;
// descriptors and Instance both check for that.
Library::Library (void* handleIn, const clap_plugin_entry* entryIn)
    : handle (handleIn), entryPoint (entryIn),
      pluginFactory (static_cast<const clap_plugin_factory*> (entryIn->get_factory (CLAP_PLUGIN_FACTORY_ID)))
{
}

Library::~Library()
{
    // deinit is code inside the library, so it has to run before the library is unloaded.
    entryPoint->deinit();
    closeLibrary (handle);
}

std::vector<const clap_plugin_descriptor*> Library::descriptors() const
{
    // The descriptors belong to the library, so the pointers must not be used after it is closed.
    // Without a factory the result is empty.
    std::vector<const clap_plugin_descriptor*> result;

    if (pluginFactory != nullptr)
        for (uint32_t index = 0; index < pluginFactory->get_plugin_count (pluginFactory); ++index)
            result.push_back (pluginFactory->get_plugin_descriptor (pluginFactory, index));

    return result;
}

//==============================================================================
Instance::Instance (const Library& library, const char* id, LoopSupport loopSupport)
    : offered (loopSupport)
{
    // The host structure is filled in before create_plugin, because the plug-in keeps a pointer to
    // it and may call back as early as init.
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Sumfloor test host";
    host.vendor = "";
    host.url = "";
    host.version = "1";
    host.get_extension = [] (const clap_host* h, const char* extensionId) { return self (h).hostExtension (extensionId); };
    host.request_restart = [] (const clap_host*) {};
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host* h)
    {
        // The count keeps the total for the tests, while the flag is used up by
        // serveRequestedCallback. Three requests before the next serving count as 3 but lead to
        // one on_main_thread call.
        ++self (h).callbackRequestCount;
        self (h).callbackRequested = true;
    };

    if (library.factory() == nullptr)
        return;

    plugin = library.factory()->create_plugin (library.factory(), &host, id);

    if (plugin != nullptr && ! plugin->init (plugin))
    {
        // CLAP requires destroy even after a failed init. The null pointer then tells the
        // destructor that nothing is left to release.
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

Instance::~Instance()
{
    if (plugin == nullptr)
        return;

    // CLAP allows destroy only on a deactivated plug-in.
    deactivate();
    plugin->destroy (plugin);
}

void Instance::requireMainThread() const
{
    // A call from the wrong thread is counted and then carried out, so a run goes on and the total
    // can be checked at its end.
    if (! onMainThread())
        ++violations;
}

const void* Instance::hostExtension (const char* id) const
{
    // The tables are static because the plug-in may keep the pointers it gets. All instances share
    // them, so each callback finds its own instance through the host pointer.
    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags)
        {
            self (h).requireMainThread();
            ++self (h).rescanCount;
        },
        [] (const clap_host* h, clap_id, clap_param_clear_flags) { self (h).requireMainThread(); },
        [] (const clap_host* h)
        {
            // Unlike the calls above, a flush request is allowed from any thread except the audio
            // thread, so the check is reversed.
            if (self (h).onAudioThread())
                ++self (h).violations;

            ++self (h).flushRequestCount;
        },
    };
    static const clap_host_thread_check threadCheck {
        [] (const clap_host* h) { return self (h).onMainThread(); },
        [] (const clap_host* h) { return self (h).onAudioThread(); },
    };
    static const clap_host_log log {
        [] (const clap_host*, clap_log_severity severity, const char* message)
        {
            std::fprintf (stderr, "plug-in log (%d): %s\n", (int) severity, message);
        },
    };
    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags)
        {
            self (h).requireMainThread();
            // emplace does not overwrite: registering a descriptor twice returns false and keeps
            // the first flags. Changing them takes the modify callback below, which fails for an
            // unknown descriptor.
            return self (h).fds.emplace (fd, flags).second;
        },
        [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags)
        {
            self (h).requireMainThread();
            const auto found = self (h).fds.find (fd);

            if (found == self (h).fds.end())
                return false;

            found->second = flags;
            return true;
        },
        [] (const clap_host* h, int fd)
        {
            self (h).requireMainThread();
            return self (h).fds.erase (fd) == 1;
        },
    };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t period, clap_id* timer)
        {
            self (h).requireMainThread();
            *timer = self (h).nextTimer++;
            // A period of 0 is stored as 1, so that each firing moves the due time forward.
            self (h).timers[*timer] = { std::max (period, 1u), nowMilliseconds() + period };
            return true;
        },
        [] (const clap_host* h, clap_id timer)
        {
            self (h).requireMainThread();
            return self (h).timers.erase (timer) == 1;
        },
    };

    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_PARAMS)) return &params;
    if (is (CLAP_EXT_THREAD_CHECK)) return &threadCheck;
    if (is (CLAP_EXT_LOG)) return &log;
    // A null pointer tells the plug-in that the host lacks the extension, which lets a test choose
    // the event sources on offer.
    if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return offered.posixFd ? &fdSupport : nullptr;
    if (is (CLAP_EXT_TIMER_SUPPORT)) return offered.timer ? &timerSupport : nullptr;
    return nullptr;
}

bool Instance::activate (double sampleRate, uint32_t maximumFrames)
{
    // The result is remembered so that deactivate, which the destructor also calls, reaches the
    // plug-in only after a successful activate.
    active = plugin->activate (plugin, sampleRate, 1, maximumFrames);
    return active;
}

void Instance::deactivate()
{
    if (active)
        plugin->deactivate (plugin);

    active = false;
}

Run Instance::process (const juce::AudioBuffer<float>& input, uint32_t blockLength,
                       const std::vector<ParameterEvent>& events, bool inPlace, bool resetFirst)
{
    Run run;
    run.audio.makeCopyOf (input);
    // A writable copy: CLAP takes non-const channel pointers, and an in-place run overwrites them.
    // The caller's buffer stays as it was.
    auto source = input;
    const auto length = (uint32_t) input.getNumSamples();
    // Rounds up, so a shorter last block is included: 1000 frames in blocks of 256 give 1255 / 256
    // = 4 blocks, the last with 1000 - 768 = 232 frames. The block length must not be 0.
    const auto blocks = (length + blockLength - 1) / blockLength;

    // Everything the audio thread uses is made here, beforehand.
    std::vector<InputEvents> blockEvents (blocks);
    for (const auto& event : events)
        if (event.block < blocks)
            blockEvents[event.block].add (event.offset, event.id, event.value);

    OutputEvents output (1024);

    float* inputChannels[2] = { source.getWritePointer (0), source.getWritePointer (1) };
    float* outputChannels[2] = { run.audio.getWritePointer (0), run.audio.getWritePointer (1) };

    // Points the output channels at the input's memory, so the plug-in reads and writes the same
    // samples. The result then lies in source and is copied to the run after the join.
    if (inPlace)
        std::copy (inputChannels, inputChannels + 2, outputChannels);

    std::thread audio ([&]
    {
        // Set before the first call into the plug-in, which may ask the host at once whether this
        // is the audio thread.
        audioThread = std::this_thread::get_id();
        run.processed = plugin->start_processing (plugin);

        // Only reset and the process calls are counted; starting the thread and start_processing
        // or stop_processing stay outside.
        run.counts = sumfloor::test::countDuring ([&]
        {
            if (resetFirst)
                plugin->reset (plugin);

            for (uint32_t block = 0; block < blocks; ++block)
            {
                const auto start = block * blockLength;
                float* in[2] = { inputChannels[0] + start, inputChannels[1] + start };
                float* out[2] = { outputChannels[0] + start, outputChannels[1] + start };
                clap_audio_buffer inputBuffer { in, nullptr, 2, 0, 0 };
                clap_audio_buffer outputBuffer { out, nullptr, 2, 0, 0 };
                clap_process process {};
                // Frames since the start of this run; each run begins again at 0.
                process.steady_time = start;
                process.frames_count = std::min (blockLength, length - start);
                process.audio_inputs = &inputBuffer;
                process.audio_outputs = &outputBuffer;
                process.audio_inputs_count = 1;
                process.audio_outputs_count = 1;
                process.in_events = &blockEvents[block].list;
                process.out_events = &output.list;

                // An error marks the run as failed, but the remaining blocks are still processed.
                if (plugin->process (plugin, &process) == CLAP_PROCESS_ERROR)
                    run.processed = false;
            }
        });

        plugin->stop_processing (plugin);
        // A default id matches no running thread, so from here on nothing passes as the audio
        // thread.
        audioThread = std::thread::id();
    });
    // The thread uses this function's locals by reference, so it must end before they are read or
    // go out of scope.
    audio.join();

    if (inPlace)
        run.audio.makeCopyOf (source);

    run.sent = output.events;
    return run;
}

std::optional<double> Instance::value (clap_id id) const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    double result = 0.0;

    if (params == nullptr || ! params->get_value (plugin, id, &result))
        return std::nullopt;

    return result;
}

std::optional<std::string> Instance::text (clap_id id, double value) const
{
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    char text[CLAP_NAME_SIZE] {};

    if (params == nullptr || ! params->value_to_text (plugin, id, value, text, sizeof (text)))
        return std::nullopt;

    return std::string (text);
}

std::vector<SentEvent> Instance::flush (const std::vector<ParameterEvent>& events)
{
    // Runs on the calling thread, so it is meant for times when no audio is being processed;
    // flushWhileProcessing covers the other case.
    InputEvents in (events);
    OutputEvents out (64);

    if (const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS))
        params->flush (plugin, &in.list, &out.list);

    return out.events;
}

Run Instance::flushWhileProcessing (const std::vector<ParameterEvent>& events)
{
    Run run;
    InputEvents in (events);
    OutputEvents out (64);
    const auto* params = extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    std::thread audio ([&]
    {
        audioThread = std::this_thread::get_id();
        // If the plug-in has no parameters extension, start_processing is not called and the run
        // counts as not processed.
        run.processed = params != nullptr && plugin->start_processing (plugin);

        if (run.processed)
            run.counts = sumfloor::test::countDuring ([&] { params->flush (plugin, &in.list, &out.list); });

        plugin->stop_processing (plugin);
        audioThread = std::thread::id();
    });
    audio.join();

    run.sent = out.events;
    return run;
}

std::optional<std::vector<char>> Instance::save() const
{
    const auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    std::vector<char> bytes;
    const clap_ostream stream { &bytes, [] (const clap_ostream* s, const void* data, uint64_t size) -> int64_t
    {
        auto& destination = *static_cast<std::vector<char>*> (s->ctx);
        const auto* from = static_cast<const char*> (data);
        // Takes the whole piece and reports its full size, so the plug-in never meets a partial
        // write.
        destination.insert (destination.end(), from, from + size);
        return (int64_t) size;
    } };

    if (state == nullptr || ! state->save (plugin, &stream))
        return std::nullopt;

    return bytes;
}

bool Instance::load (const std::vector<char>& bytes, size_t piece, std::optional<size_t> failAfter)
{
    struct Source
    {
        const std::vector<char>& bytes;
        size_t piece, position = 0;
        std::optional<size_t> failAfter;
    } source { bytes, piece, 0, failAfter };

    const clap_istream stream { &source, [] (const clap_istream* s, void* data, uint64_t size) -> int64_t
    {
        auto& from = *static_cast<Source*> (s->ctx);

        // The position is checked before a read, not within it. With pieces of 8 and a limit of
        // 10, the reads at 0 and 8 succeed and the one at 16 fails.
        if (from.failAfter && from.position >= *from.failAfter)
            return -1;

        // Hands out at most one piece, however much is asked for, so the plug-in has to loop. 20
        // bytes in pieces of 8 arrive as 8, 8 and 4; the next read returns 0, the end of the
        // stream.
        const auto count = std::min ({ (size_t) size, from.piece, from.bytes.size() - from.position });

        // An empty vector may give a null pointer, which memcpy must not receive even for 0 bytes.
        if (count > 0)
            std::memcpy (data, from.bytes.data() + from.position, count);
        from.position += count;
        return (int64_t) count;
    } };

    const auto* state = extension<clap_plugin_state> (CLAP_EXT_STATE);
    return state != nullptr && state->load (plugin, &stream);
}

void Instance::runEventLoop (int milliseconds)
{
    const auto end = nowMilliseconds() + milliseconds;
    const auto* timerSupport = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
    // Served before the loop as well, so a pending request is met even when the time given is 0.
    serveRequestedCallback();

    for (auto now = nowMilliseconds(); now < end; now = nowMilliseconds())
    {
        // Waits at most 5 ms at a time, since a timer falling due or a requested callback does not
        // by itself end the wait.
        serveReadyEvents (std::clamp ((int) (end - now), 0, 5));
        serveRequestedCallback();

        // Due timers are gathered first, because on_timer may add or remove timers, which must not
        // happen while the map is being walked.
        std::vector<clap_id> due;
        for (auto& [id, timer] : timers)
            if (timer.due <= nowMilliseconds())
            {
                due.push_back (id);
                // Counts from the old due time, not from now, so delays do not add up. A timer of
                // period 10 due at 100 but first seen at 125 fires in three successive passes, and
                // is then due at 130.
                timer.due += timer.period;
            }

        for (const auto id : due)
            if (timerSupport != nullptr && timers.count (id) == 1)
                timerSupport->on_timer (plugin, id);
    }
}

void Instance::serveRequestedCallback()
{
    // The flag is cleared before the call, so a request made during on_main_thread is kept for the
    // next serving.
    if (callbackRequested.exchange (false))
        plugin->on_main_thread (plugin);
}

#if defined (_WIN32)
// The plug-in's messages and its windows' are the thread's Win32 messages.
void Instance::serveReadyEvents (int timeoutMilliseconds)
{
    // With no handles given, this waits only for new input in the thread's queue or for the
    // timeout.
    MsgWaitForMultipleObjects (0, nullptr, FALSE, (DWORD) timeoutMilliseconds, QS_ALLINPUT);

    // Empties the queue, since messages already seen but left there would not end the next wait.
    for (MSG message; PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE);)
    {
        TranslateMessage (&message);
        DispatchMessageW (&message);
    }
}
#else
void Instance::serveReadyEvents (int timeoutMilliseconds)
{
    const auto* fdSupport = extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT);
    // A separate list, because on_fd may register or remove descriptors while the results are
    // walked. With no descriptors, poll simply waits out the timeout.
    std::vector<pollfd> ready;
    for (const auto& [fd, flags] : fds)
        ready.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0)
                                        | ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });

    poll (ready.data(), ready.size(), timeoutMilliseconds);

    for (const auto& entry : ready)
    {
        clap_posix_fd_flags_t flags = 0;
        flags |= (entry.revents & POLLIN) != 0 ? CLAP_POSIX_FD_READ : 0u;
        flags |= (entry.revents & POLLOUT) != 0 ? CLAP_POSIX_FD_WRITE : 0u;
        // poll reports errors and hang-ups even when they were not asked for, so they are passed
        // on whatever the registered flags.
        flags |= (entry.revents & (POLLERR | POLLHUP)) != 0 ? CLAP_POSIX_FD_ERROR : 0u;

        // Skips a descriptor that an earlier callback in this round has unregistered.
        if (flags != 0 && fdSupport != nullptr && fds.count (entry.fd) == 1)
            fdSupport->on_fd (plugin, entry.fd, flags);
    }
}
#endif

} // namespace sumfloor::clapharness
