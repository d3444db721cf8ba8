// The CLAP library's entry point, clap_entry: a factory of one plug-in that runs
// the processor and its editor through the framework's AudioProcessor interface
// alone (the framework has no CLAP client of its own).
//
// It translates CLAP's calls into the processor's and answers only what it
// knows: the audio-ports, params, state, latency, tail, render, gui, timer-support
// and posix-fd-support (X11 systems) extensions. Any other extension, plug-in id, port layout
// or event is refused or ignored.
//
// - Parameters are the processor's four, with the identifiers the VST3 derives
//   from their IDs, their plain ranges, and the framework's value texts. A
//   parameter event lands on its sample: the block is processed in parts split
//   at each event's time. The audio thread sets the parameter's value alone;
//   its listeners (the editor, the parameter state) hear of it on the main
//   thread, from on_main_thread, which the entry asks the host for, and before
//   a save or a load.
// - The state is the processor's blob; load hands the processor whatever the
//   stream holds, which takes what the VST3 and the LV2 save and ignores the rest.
// - The host's main thread is the framework's message thread. On X11 systems its
//   messages are dispatched through the host's posix-fd-support (the framework's
//   file descriptors), or through a timer of the host's timer-support when it has
//   no fd support; on Windows, by the host's message loop (the framework's hidden
//   message window), so there the entry offers neither extension.

#include "audio/SumfloorBuses.h"
#include "audio/SumfloorProcessor.h"

#include <clap/clap.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #define SUMFLOOR_CLAP_X11 1
#elif JUCE_WINDOWS
 #define SUMFLOOR_CLAP_X11 0
#else
 #error "The CLAP entry embeds its editor in X11 windows and in Win32 windows alone"
#endif

#include "ClapEditorWindow.h"
#if SUMFLOOR_CLAP_X11
 #include "ClapHostEventLoop.h"
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

static_assert (CLAP_VERSION_GE (1, 2, 0), "the CLAP headers are older than the extensions used here");

namespace sumfloor::clap
{
namespace
{
const char* const features[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO,
                                 CLAP_PLUGIN_FEATURE_MIXING, nullptr };

const clap_plugin_descriptor descriptor {
    CLAP_VERSION_INIT,
    SUMFLOOR_CLAP_ID,
    JucePlugin_Name,
    JucePlugin_Manufacturer,
    "",
    "",
    "",
    JucePlugin_VersionString,
    "",
    features,
};

// A parameter's CLAP identifier: the number the framework's VST3 wrapper gives
// it (its ID's 32-bit string hash with the top bit cleared), so that automation
// keeps to the same numbers in every release and format.
clap_id parameterNumber (const juce::String& id)
{
    return (clap_id) id.hashCode() & 0x7fffffffu;
}

void copyText (const juce::String& text, char* destination, uint32_t capacity)
{
    if (capacity > 0)
        text.copyToUTF8 (destination, capacity);
}

// Events sent to the host for parameter changes made in the editor (or by a
// restored state): set on the thread that changes the parameter, taken by the
// next process or flush. And a host's value, set on the audio thread without
// the parameter's listeners (their calls take locks and may post messages),
// whose listeners the main thread calls later.
struct PendingChange
{
    std::atomic<bool> gestureBegan { false };
    std::atomic<bool> valueChanged { false };
    std::atomic<bool> gestureEnded { false };
    std::atomic<bool> hostValueToAnnounce { false };
};


#if SUMFLOOR_CLAP_X11
const char* const windowApi = CLAP_WINDOW_API_X11;
void* nativeParent (const clap_window& window) { return reinterpret_cast<void*> (window.x11); }
#else
const char* const windowApi = CLAP_WINDOW_API_WIN32;
void* nativeParent (const clap_window& window) { return window.win32; }
#endif

class Plugin final : private juce::AudioProcessorListener
{
public:
    Plugin (const clap_host* hostIn)
        : host (hostIn)
    {
        clapPlugin.desc = &descriptor;
        clapPlugin.plugin_data = this;
        clapPlugin.init = [] (const clap_plugin* p) { return self (p).init(); };
        clapPlugin.destroy = [] (const clap_plugin* p) { delete &self (p); };
        clapPlugin.activate = [] (const clap_plugin* p, double rate, uint32_t, uint32_t maximum) { return self (p).activate (rate, maximum); };
        clapPlugin.deactivate = [] (const clap_plugin* p) { self (p).deactivate(); };
        clapPlugin.start_processing = [] (const clap_plugin*) { return true; };
        clapPlugin.stop_processing = [] (const clap_plugin*) {};
        clapPlugin.reset = [] (const clap_plugin* p) { self (p).reset(); };
        clapPlugin.process = [] (const clap_plugin* p, const clap_process* process) { return self (p).process (*process); };
        clapPlugin.get_extension = [] (const clap_plugin* p, const char* id) { return self (p).extension (id); };
        clapPlugin.on_main_thread = [] (const clap_plugin* p) { self (p).announceHostValues(); };
    }

    ~Plugin() override
    {
        if (processor != nullptr)
            processor->removeListener (this);
    }

    const clap_plugin* get() const { return &clapPlugin; }

private:
    struct Parameter
    {
        clap_id number;
        juce::RangedAudioParameter* parameter;
    };

    static Plugin& self (const clap_plugin* p) { return *static_cast<Plugin*> (p->plugin_data); }

    bool init()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        mainThread = juce::Thread::getCurrentThreadId();
       #if SUMFLOOR_CLAP_X11
        eventLoop = std::make_unique<HostEventLoop> (*host);
       #endif
        processor.reset (createPluginFilter());

        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                parameters.push_back ({ parameterNumber (ranged->getParameterID()), ranged });

        pending = std::make_unique<PendingChange[]> (parameters.size());
        hostParams = static_cast<const clap_host_params*> (host->get_extension (host, CLAP_EXT_PARAMS));
        processor->addListener (this);
        return parameters.size() == (size_t) processor->getParameters().size();
    }

    //==========================================================================
    // Lifecycle and processing.

    bool activate (double rate, uint32_t maximum)
    {
        if (! (rate > 0.0) || maximum == 0 || maximum > (uint32_t) std::numeric_limits<int>::max())
            return false;

        sampleRate = rate;
        maximumFrames = maximum;
        processor->setRateAndBufferSizeDetails (rate, (int) maximum);
        processor->prepareToPlay (rate, (int) maximum);
        return true;
    }

    void deactivate() { processor->releaseResources(); }

    void reset() { processor->prepareToPlay (sampleRate, (int) maximumFrames); }

    // Stereo in and out, 32-bit; anything else is an error the host caused.
    bool isStereoBlock (const clap_process& process) const
    {
        const auto isStereo = [this] (const clap_audio_buffer& port) { return port.channel_count == channels && port.data32 != nullptr; };
        return process.audio_inputs_count == 1 && process.audio_outputs_count == 1
            && isStereo (process.audio_inputs[0]) && isStereo (process.audio_outputs[0]);
    }

    clap_process_status process (const clap_process& process)
    {
        if (! isStereoBlock (process))
            return CLAP_PROCESS_ERROR;

        const auto& input = process.audio_inputs[0];
        const auto& output = process.audio_outputs[0];

        for (uint32_t channel = 0; channel < channels; ++channel)
            if (input.data32[channel] != output.data32[channel])
                std::memmove (output.data32[channel], input.data32[channel], process.frames_count * sizeof (float));

        const auto events = process.in_events->size (process.in_events);
        uint32_t done = 0;

        for (uint32_t index = 0; index < events; ++index)
        {
            const auto* header = process.in_events->get (process.in_events, index);
            const auto time = std::clamp (header->time, done, process.frames_count);
            processFrames (output.data32, done, time);
            done = time;
            applyEvent (*header);
        }

        processFrames (output.data32, done, process.frames_count);
        sendPendingChanges (*process.out_events);

        if (hostValuesArrived.exchange (false))
            host->request_callback (host);

        return CLAP_PROCESS_CONTINUE;
    }

    // The frames from one to another, in parts of at most the prepared maximum.
    void processFrames (float* const* data, uint32_t from, uint32_t to)
    {
        while (from < to)
        {
            const auto length = std::min (to - from, maximumFrames);
            buffer.setDataToReferTo (const_cast<float**> (data), (int) channels, (int) from, (int) length);
            processor->processBlock (buffer, midi);
            from += length;
        }
    }

    //==========================================================================
    // Parameters.

    const Parameter* parameterFor (clap_id number) const
    {
        for (const auto& entry : parameters)
            if (entry.number == number)
                return &entry;

        return nullptr;
    }

    static double plainValue (const juce::RangedAudioParameter& parameter, float normalised)
    {
        return parameter.convertFrom0to1 (normalised);
    }

    // A host's value, on the audio thread or in a flush: the parameter takes it
    // at once (the processor reads the parameter itself), and its listeners hear
    // of it in announceHostValues.
    void applyEvent (const clap_event_header& header)
    {
        if (header.space_id != CLAP_CORE_EVENT_SPACE_ID || header.type != CLAP_EVENT_PARAM_VALUE
            || header.size < sizeof (clap_event_param_value))
            return;

        const auto& event = reinterpret_cast<const clap_event_param_value&> (header);
        const auto* entry = parameterFor (event.param_id);

        if (entry == nullptr || ! std::isfinite (event.value))
            return;

        juce::AudioProcessorParameter& parameter = *entry->parameter;
        parameter.setValue (entry->parameter->convertTo0to1 ((float) event.value));
        pending[(size_t) (entry - parameters.data())].hostValueToAnnounce.store (true);
        hostValuesArrived.store (true);
    }

    // On the main thread: the listeners of each parameter that took a host's
    // value (the editor, the parameter state that a save writes) hear of it,
    // without sending it back to the host.
    void announceHostValues()
    {
        applyingHostEvent = juce::Thread::getCurrentThreadId();

        for (size_t index = 0; index < parameters.size(); ++index)
            if (pending[index].hostValueToAnnounce.exchange (false))
                parameters[index].parameter->sendValueChangedMessageToListeners (parameters[index].parameter->getValue());

        applyingHostEvent = nullptr;
    }

    bool parameterInfo (uint32_t index, clap_param_info& info) const
    {
        if (index >= parameters.size())
            return false;

        const auto& [number, parameter] = parameters[index];
        const auto& range = parameter->getNormalisableRange();
        const auto stepped = parameter->isDiscrete() || parameter->isBoolean();

        info = {};
        info.id = number;
        info.flags = CLAP_PARAM_IS_AUTOMATABLE;

        if (stepped)
            info.flags |= CLAP_PARAM_IS_STEPPED;

        if (parameter->isDiscrete() && ! parameter->isBoolean())
            info.flags |= CLAP_PARAM_IS_ENUM;
        info.cookie = nullptr;
        copyText (parameter->getName (CLAP_NAME_SIZE), info.name, CLAP_NAME_SIZE);
        copyText ({}, info.module, CLAP_PATH_SIZE);
        info.min_value = range.start;
        info.max_value = range.end;
        info.default_value = plainValue (*parameter, parameter->getDefaultValue());
        return true;
    }

    bool value (clap_id number, double& result) const
    {
        const auto* entry = parameterFor (number);

        if (entry == nullptr)
            return false;

        result = plainValue (*entry->parameter, entry->parameter->getValue());
        return true;
    }

    bool valueToText (clap_id number, double plain, char* text, uint32_t capacity) const
    {
        const auto* entry = parameterFor (number);

        if (entry == nullptr || capacity == 0 || ! std::isfinite (plain))
            return false;

        const auto& parameter = *entry->parameter;
        copyText (parameter.getText (parameter.convertTo0to1 ((float) plain), (int) capacity), text, capacity);
        return true;
    }

    bool textToValue (clap_id number, const char* text, double& result) const
    {
        const auto* entry = parameterFor (number);

        if (entry == nullptr || text == nullptr)
            return false;

        const auto& parameter = *entry->parameter;
        result = plainValue (parameter, parameter.getValueForText (juce::String::fromUTF8 (text)));
        return true;
    }

    // On the audio thread while processing, else on the main thread.
    void flush (const clap_input_events& in, const clap_output_events& out)
    {
        const auto events = in.size (&in);

        for (uint32_t index = 0; index < events; ++index)
            applyEvent (*in.get (&in, index));

        sendPendingChanges (out);

        if (! hostValuesArrived.exchange (false))
            return;

        if (isMainThread())
            announceHostValues();
        else
            host->request_callback (host);
    }

    // The parameter changes made other than by the host's events, as events to the host.
    void sendPendingChanges (const clap_output_events& out)
    {
        for (size_t index = 0; index < parameters.size(); ++index)
        {
            auto& change = pending[index];
            const auto number = parameters[index].number;

            if (change.gestureBegan.exchange (false))
                sendGesture (out, CLAP_EVENT_PARAM_GESTURE_BEGIN, number);

            if (change.valueChanged.exchange (false))
            {
                clap_event_param_value event {};
                event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
                event.param_id = number;
                event.note_id = event.port_index = event.channel = event.key = -1;
                event.value = plainValue (*parameters[index].parameter, parameters[index].parameter->getValue());
                out.try_push (&out, &event.header);
            }

            if (change.gestureEnded.exchange (false))
                sendGesture (out, CLAP_EVENT_PARAM_GESTURE_END, number);
        }
    }

    static void sendGesture (const clap_output_events& out, uint16_t type, clap_id number)
    {
        clap_event_param_gesture event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.param_id = number;
        out.try_push (&out, &event.header);
    }

    void notePending (int index, std::atomic<bool> PendingChange::*flag)
    {
        if (applyingHostEvent.load() == juce::Thread::getCurrentThreadId() || index < 0 || (size_t) index >= parameters.size())
            return;

        (pending[(size_t) index].*flag).store (true);

        if (hostParams != nullptr && isMainThread())
            hostParams->request_flush (host);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        notePending (index, &PendingChange::valueChanged);
    }

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        notePending (index, &PendingChange::gestureBegan);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        notePending (index, &PendingChange::gestureEnded);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    //==========================================================================
    // State.

    bool save (const clap_ostream& stream)
    {
        announceHostValues();
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        auto* bytes = static_cast<const char*> (blob.getData());
        size_t written = 0;

        while (written < blob.getSize())
        {
            const auto count = stream.write (&stream, bytes + written, blob.getSize() - written);

            if (count <= 0)
                return false;

            written += (size_t) count;
        }

        return true;
    }

    bool load (const clap_istream& stream)
    {
        // The parameter state compares what it restores with what it last heard.
        announceHostValues();
        juce::MemoryOutputStream bytes;
        char chunk[4096];

        for (;;)
        {
            const auto count = stream.read (&stream, chunk, sizeof (chunk));

            if (count < 0)
                return false;

            if (count == 0)
                break;

            bytes.write (chunk, (size_t) count);
        }

        if (bytes.getDataSize() == 0 || bytes.getDataSize() > (size_t) std::numeric_limits<int>::max())
            return false;

        processor->setStateInformation (bytes.getData(), (int) bytes.getDataSize());

        if (hostParams != nullptr)
            hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);

        return true;
    }

    //==========================================================================
    // The editor: embedded only, of a fixed size at the host's scale.

   #if SUMFLOOR_CLAP_X11
    bool canDriveEditor() const { return eventLoop != nullptr && eventLoop->isDriven(); }
   #else
    // The framework's messages go to a hidden window of the main thread, which
    // the host's own message loop dispatches.
    bool canDriveEditor() const { return true; }
   #endif

    static bool isSupportedApi (const char* api, bool isFloating)
    {
        return api != nullptr && std::strcmp (api, windowApi) == 0 && ! isFloating;
    }

    bool createEditor (const char* api, bool isFloating)
    {
        if (! isSupportedApi (api, isFloating) || editorWindow != nullptr || ! canDriveEditor())
            return false;

        editorWindow = std::make_unique<EditorWindow> (*processor, editorScale);
        return true;
    }

    bool setEditorScale (double scale)
    {
        if (! (scale > 0.0) || ! std::isfinite (scale))
            return false;

        editorScale = scale;

        if (editorWindow != nullptr)
            editorWindow->setScale (scale);

        return true;
    }

    bool editorSize (uint32_t& width, uint32_t& height) const
    {
        if (editorWindow == nullptr)
            return false;

        width = (uint32_t) editorWindow->getWidth();
        height = (uint32_t) editorWindow->getHeight();
        return true;
    }

    bool setEditorParent (const clap_window& window)
    {
        if (editorWindow == nullptr || ! isSupportedApi (window.api, false))
            return false;

        editorWindow->addToDesktop (0, nativeParent (window));
        editorWindow->setVisible (true);
        return true;
    }

    bool showEditor (bool show)
    {
        if (editorWindow == nullptr)
            return false;

        editorWindow->setVisible (show);
        return true;
    }

    //==========================================================================
    // Extensions.

    bool portInfo (uint32_t index, clap_audio_port_info& info) const
    {
        if (index != 0)
            return false;

        info = {};
        info.id = 0;
        info.flags = CLAP_AUDIO_PORT_IS_MAIN;
        info.channel_count = channels;
        info.port_type = CLAP_PORT_STEREO;
        info.in_place_pair = 0;
        return true;
    }

    const void* extension (const char* id) const
    {
        static const clap_plugin_audio_ports audioPorts {
            [] (const clap_plugin*, bool) -> uint32_t { return 1; },
            [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
            {
                if (! self (p).portInfo (index, *info))
                    return false;

                copyText (isInput ? "Input" : "Output", info->name, CLAP_NAME_SIZE);
                return true;
            },
        };
        static const clap_plugin_params params {
            [] (const clap_plugin* p) { return (uint32_t) self (p).parameters.size(); },
            [] (const clap_plugin* p, uint32_t index, clap_param_info* info) { return self (p).parameterInfo (index, *info); },
            [] (const clap_plugin* p, clap_id number, double* result) { return self (p).value (number, *result); },
            [] (const clap_plugin* p, clap_id number, double plain, char* text, uint32_t capacity) { return self (p).valueToText (number, plain, text, capacity); },
            [] (const clap_plugin* p, clap_id number, const char* text, double* result) { return self (p).textToValue (number, text, *result); },
            [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { self (p).flush (*in, *out); },
        };
        static const clap_plugin_state state {
            [] (const clap_plugin* p, const clap_ostream* stream) { return self (p).save (*stream); },
            [] (const clap_plugin* p, const clap_istream* stream) { return self (p).load (*stream); },
        };
        static const clap_plugin_latency latency { [] (const clap_plugin*) -> uint32_t { return 0; } };
        static const clap_plugin_tail tail { [] (const clap_plugin*) -> uint32_t { return 0; } };
        static const clap_plugin_render render {
            [] (const clap_plugin*) { return false; },
            // The output is the same in either mode.
            [] (const clap_plugin*, clap_plugin_render_mode mode) { return mode == CLAP_RENDER_REALTIME || mode == CLAP_RENDER_OFFLINE; },
        };

        static const clap_plugin_gui gui {
            [] (const clap_plugin*, const char* api, bool isFloating) { return isSupportedApi (api, isFloating); },
            [] (const clap_plugin*, const char** api, bool* isFloating)
            {
                *api = windowApi;
                *isFloating = false;
                return true;
            },
            [] (const clap_plugin* p, const char* api, bool isFloating) { return self (p).createEditor (api, isFloating); },
            [] (const clap_plugin* p) { self (p).editorWindow.reset(); },
            [] (const clap_plugin* p, double scale) { return self (p).setEditorScale (scale); },
            [] (const clap_plugin* p, uint32_t* width, uint32_t* height) { return self (p).editorSize (*width, *height); },
            [] (const clap_plugin*) { return false; },
            [] (const clap_plugin*, clap_gui_resize_hints*) { return false; },
            [] (const clap_plugin*, uint32_t*, uint32_t*) { return false; },
            [] (const clap_plugin* p, uint32_t width, uint32_t height)
            {
                uint32_t ownWidth = 0, ownHeight = 0;
                return self (p).editorSize (ownWidth, ownHeight) && width == ownWidth && height == ownHeight;
            },
            [] (const clap_plugin* p, const clap_window* window) { return window != nullptr && self (p).setEditorParent (*window); },
            [] (const clap_plugin*, const clap_window*) { return false; },
            [] (const clap_plugin*, const char*) {},
            [] (const clap_plugin* p) { return self (p).showEditor (true); },
            [] (const clap_plugin* p) { return self (p).showEditor (false); },
        };
       #if SUMFLOOR_CLAP_X11
        static const clap_plugin_posix_fd_support fdSupport {
            [] (const clap_plugin* p, int fd, clap_posix_fd_flags_t) { self (p).eventLoop->onFd (fd); },
        };
        static const clap_plugin_timer_support timerSupport {
            [] (const clap_plugin* p, clap_id timer) { self (p).eventLoop->onTimer (timer); },
        };
       #endif

        const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

        if (is (CLAP_EXT_AUDIO_PORTS)) return &audioPorts;
        if (is (CLAP_EXT_PARAMS)) return &params;
        if (is (CLAP_EXT_STATE)) return &state;
        if (is (CLAP_EXT_LATENCY)) return &latency;
        if (is (CLAP_EXT_TAIL)) return &tail;
        if (is (CLAP_EXT_RENDER)) return &render;
        if (is (CLAP_EXT_GUI)) return &gui;
       #if SUMFLOOR_CLAP_X11
        if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &fdSupport;
        if (is (CLAP_EXT_TIMER_SUPPORT)) return &timerSupport;
       #endif
        return nullptr;
    }

    //==========================================================================
    const clap_host* const host;
    // The channels of the one input port and of the one output port.
    const uint32_t channels = (uint32_t) sumfloor::busChannels().size();
    clap_plugin clapPlugin {};
    const juce::ScopedJuceInitialiser_GUI framework;
   #if SUMFLOOR_CLAP_X11
    std::unique_ptr<HostEventLoop> eventLoop;
   #endif
    std::unique_ptr<juce::AudioProcessor> processor;
    std::vector<Parameter> parameters;
    std::unique_ptr<PendingChange[]> pending;
    // The host's main thread, the one that initialised the plug-in. Compared
    // without the framework's message-thread check, which takes a lock, and by
    // the framework's thread id: the C++ library's allocates on Windows the
    // first time a thread it did not start asks.
    juce::Thread::ThreadID mainThread = nullptr;
    bool isMainThread() const noexcept { return juce::Thread::getCurrentThreadId() == mainThread; }
    // The main thread while it announces host values, so that they are not sent
    // back to the host. A thread-local flag would be allocated on first use in a
    // library that the host loads.
    std::atomic<juce::Thread::ThreadID> applyingHostEvent { nullptr };
    // Set when an event gave a parameter a host's value that its listeners have
    // not heard yet, so that the main thread is asked to announce it.
    std::atomic<bool> hostValuesArrived { false };
    const clap_host_params* hostParams = nullptr;
    double sampleRate = 44100.0;
    uint32_t maximumFrames = 1;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double editorScale = 1.0;
    std::unique_ptr<EditorWindow> editorWindow;
};

//==============================================================================
// The factory and the entry.

const clap_plugin_factory factory {
    [] (const clap_plugin_factory*) -> uint32_t { return 1; },
    [] (const clap_plugin_factory*, uint32_t index) { return index == 0 ? &descriptor : nullptr; },
    [] (const clap_plugin_factory*, const clap_host* host, const char* id) -> const clap_plugin*
    {
        if (host == nullptr || id == nullptr || std::strcmp (id, descriptor.id) != 0
            || ! clap_version_is_compatible (host->clap_version))
            return nullptr;

        return (new Plugin (host))->get();
    },
};

} // namespace
} // namespace sumfloor::clap

#if JUCE_WINDOWS
// The framework registers its window classes with the module it is told it runs
// in; without this it takes the host's executable.
extern "C" int __stdcall DllMain (void* instance, unsigned long reason, void*)
{
    constexpr unsigned long processAttach = 1; // DLL_PROCESS_ATTACH

    if (reason == processAttach)
        juce::Process::setCurrentModuleInstanceHandle (instance);

    return 1;
}
#endif

extern "C" CLAP_EXPORT const clap_plugin_entry clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*) { return true; },
    [] {},
    [] (const char* id) -> const void*
    {
        return std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &sumfloor::clap::factory : nullptr;
    },
};
