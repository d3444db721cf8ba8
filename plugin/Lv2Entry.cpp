// The LV2 library's two entry points, lv2_descriptor and lv2ui_descriptor: the
// framework's descriptors with an instantiate, a run and a UI of this plug-in's
// own in front of them.
//
// The framework's instantiate (JUCE 7.0.5 and 8.0.6 alike) returns no instance
// when the host does not promise bounded blocks (buf-size:boundedBlockLength),
// gives no buf-size:maxBlockLength option, or gives that option in an atom type
// and size other than Bool, Int or Float of 4 bytes or Long or Double of 8
// (Audacity 3.2.4 and 3.7.3 give it as an Int of 8 bytes). This entry reads the
// block length from any numeric option, falls back on the nominal block length
// and then on a default, and hands the framework the promise and the maximum in a
// form it accepts. It keeps the promise itself: a run longer than the prepared
// maximum goes to the framework as runs of at most that many samples.
//
// The framework describes the parameters as patch properties alone; the build
// describes them as control ports too (Lv2ControlPorts.cpp), which this entry
// reads and hands to the framework as its own parameter messages, and to which
// its UI writes the editor's changes. It gives the framework the event sequences
// and the URID map that hosts of audio and control ports alone do not, starts the
// processor at the host's values at the first run after activation, and fades
// the host's enabled switch. It answers only the extensions it wraps or has
// checked.
//
// The framework's LV2 client is compiled here, as part of this file, with its two
// descriptor functions renamed and not exported, so that the library exports
// these in their place (plugin/CMakeLists.txt keeps the framework's own copy of
// the file out of the build). This file is the one place that depends on the
// framework's LV2 internals: the order of its ports, the handle that its UI
// takes to be its plug-in instance, the processor inside that instance, and the
// URI of its helper's extension.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

// The declarations above export the library's two entry points. The framework's
// definitions that follow are ordinary functions of the library, hidden like the
// rest of it, under other names.
#undef LV2_SYMBOL_EXPORT
#define LV2_SYMBOL_EXPORT extern "C"
#define lv2_descriptor sumfloorFrameworkLv2Descriptor
#define lv2ui_descriptor sumfloorFrameworkLv2UiDescriptor
#include <juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp>
#undef lv2_descriptor
#undef lv2ui_descriptor

#include "Lv2ParameterPorts.h"
#include "audio/SumfloorBuses.h"

// The framework's LV2 client brings in X11's headers, whose macro None the DSP
// module's headers use as a name.
#pragma push_macro ("None")
#undef None
#include "audio/SumfloorProcessor.h"
#pragma pop_macro ("None")

#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sumfloor::lv2
{
namespace
{
using juce::lv2_client::PortIndices;
using juce::lv2_client::PortKind;

// The block length prepared when the host names neither a maximum nor a nominal one.
constexpr uint32_t defaultBlockLength = 4096;

// The longest block prepared, whatever the host names (Audacity names 2^20): the
// framework allocates a buffer of that length for each channel at instantiation.
// Longer runs are split like any other.
constexpr uint32_t longestBlockLength = 65536;

const LV2_Descriptor& frameworkDescriptor()
{
    return *juce::lv2_client::sumfloorFrameworkLv2Descriptor (0);
}

const void* featureData (const LV2_Feature* const* features, const char* uri)
{
    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
        if (std::strcmp ((*feature)->URI, uri) == 0)
            return (*feature)->data;

    return nullptr;
}

bool isEndOfOptions (const LV2_Options_Option& option)
{
    return option.key == 0 && option.value == nullptr;
}

template <typename Value>
double valueAs (const void* data)
{
    Value value;
    std::memcpy (&value, data, sizeof (Value));
    return static_cast<double> (value);
}

// An option's value when its type is one of LV2's numeric atom types: Int, Long
// and Bool as signed integers, Float and Double as floating-point numbers, each
// of 4 or 8 bytes, whichever the host declares.
std::optional<double> numericValue (const LV2_Options_Option& option, const LV2_URID_Map& map)
{
    const auto is = [&] (const char* uri) { return option.type == map.map (map.handle, uri); };

    if (option.value == nullptr)
        return std::nullopt;

    if (is (LV2_ATOM__Int) || is (LV2_ATOM__Long) || is (LV2_ATOM__Bool))
    {
        if (option.size == 4)
            return valueAs<int32_t> (option.value);

        if (option.size == 8)
            return valueAs<int64_t> (option.value);
    }

    if (is (LV2_ATOM__Float) || is (LV2_ATOM__Double))
    {
        if (option.size == 4)
            return valueAs<float> (option.value);

        if (option.size == 8)
            return valueAs<double> (option.value);
    }

    return std::nullopt;
}

// A block length the option gives: a whole number of samples, at least one.
std::optional<uint32_t> blockLengthOption (const LV2_Options_Option* options, const char* key, const LV2_URID_Map& map)
{
    const auto urid = map.map (map.handle, key);

    for (auto option = options; option != nullptr && ! isEndOfOptions (*option); ++option)
    {
        if (option->key != urid)
            continue;

        const auto value = numericValue (*option, map);

        if (! value || ! (*value >= 1.0))
            return std::nullopt;

        return (uint32_t) std::min (std::floor (*value), (double) longestBlockLength);
    }

    return std::nullopt;
}

// The maximum block length the framework prepares: the host's maximum, else its
// nominal block length, else the default.
uint32_t preparedBlockLength (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));

    if (const auto maximum = blockLengthOption (options, LV2_BUF_SIZE__maxBlockLength, map))
        return *maximum;

    return blockLengthOption (options, LV2_BUF_SIZE__nominalBlockLength, map).value_or (defaultBlockLength);
}

// The URIs mapped for a host that gives no urid:map (lv2apply gives no features
// at all), numbered from 1 in the order asked for. The framework maps its URIs
// while it is made, and the entry its own then too.
class OwnUridMap
{
public:
    LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<OwnUridMap*> (self)->map (uri); } };

private:
    LV2_URID map (const char* uri)
    {
        const auto known = std::find (uris.begin(), uris.end(), uri);

        if (known != uris.end())
            return (LV2_URID) (known - uris.begin()) + 1;

        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    std::vector<std::string> uris;
};

// What the framework's instantiate is given: the host's features and options,
// with the promise of bounded blocks and the maximum block length as an Int in
// place of any the host gave, and the map, which may be the entry's own. It
// refers to the host's arrays, which last for the call.
class FrameworkFeatures
{
public:
    FrameworkFeatures (const LV2_Feature* const* hostFeatures, const LV2_URID_Map& map, uint32_t blockLength)
        : maximum ((int32_t) blockLength)
    {
        const auto* hostOptions = static_cast<const LV2_Options_Option*> (featureData (hostFeatures, LV2_OPTIONS__options));
        const auto maximumKey = map.map (map.handle, LV2_BUF_SIZE__maxBlockLength);

        for (auto option = hostOptions; option != nullptr && ! isEndOfOptions (*option); ++option)
            if (option->key != maximumKey)
                options.push_back (*option);

        options.push_back ({ LV2_OPTIONS_INSTANCE, 0, maximumKey, sizeof (maximum), map.map (map.handle, LV2_ATOM__Int), &maximum });
        options.push_back ({});
        optionsFeature.data = options.data();

        for (auto feature = hostFeatures; feature != nullptr && *feature != nullptr; ++feature)
            if (std::strcmp ((*feature)->URI, LV2_OPTIONS__options) != 0
                && std::strcmp ((*feature)->URI, LV2_BUF_SIZE__boundedBlockLength) != 0)
                features.push_back (*feature);

        if (featureData (hostFeatures, LV2_URID__map) == nullptr)
        {
            mapFeature.data = const_cast<LV2_URID_Map*> (&map);
            features.push_back (&mapFeature);
        }

        features.push_back (&bounded);
        features.push_back (&optionsFeature);
        features.push_back (nullptr);
    }

    const LV2_Feature* const* get() const { return features.data(); }

private:
    const int32_t maximum;
    std::vector<LV2_Options_Option> options;
    const LV2_Feature bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
    LV2_Feature mapFeature { LV2_URID__map, nullptr };
    std::vector<const LV2_Feature*> features;
};

// The framework's numbering of the plug-in's ports: the audio inputs, the audio
// outputs, then the event sequences and the control ports it adds.
PortIndices portIndices()
{
    const auto channels = sumfloor::busChannels().size();
    return { channels, channels };
}

// Where the parameters' control ports start: after the framework's last port,
// the enabled switch (Lv2ControlPorts.cpp appends them there).
uint32_t firstParameterPort()
{
    return (uint32_t) portIndices().getPortIndexFor (PortKind::enabledInput) + 1;
}

// The size of each of the event buffers that an instance keeps: the framework
// declares 8480 bytes as its event ports' minimum, and the parameters' own
// events take under 100 bytes each.
constexpr uint32_t eventBufferBytes = 16384;

// The parameters' control ports, and their values as patch:Set events, the
// framework's own parameter messages.
//
// The session rule: a port's value reaches the processor when it differs from
// the value the port held at the previous run, and at the first run when it
// differs from the port's default. A port that holds its default when the
// plug-in starts is taken as not set by the host, so that a state the host
// restores (a session saved before the ports existed, which has no values for
// them) keeps its values; a port that has been moved reaches the processor as
// any host change does, and the processor keeps it until the host or the
// editor changes it again. A value that is not a number is ignored.
//
// The editor's changes reach the ports through the host (the UI below writes
// them); a port that comes back with the value the UI last wrote is the
// host's echo of the editor, which the processor already has or has moved
// past, and is not sent again.
class ParameterPorts
{
public:
    explicit ParameterPorts (const LV2_URID_Map& map)
        : patchSet (map.map (map.handle, LV2_PATCH__Set)),
          patchProperty (map.map (map.handle, LV2_PATCH__property)),
          patchValue (map.map (map.handle, LV2_PATCH__value))
    {
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

        for (size_t i = 0; i < parameterPorts.size(); ++i)
        {
            const auto uri = std::string (JucePlugin_LV2URI) + ":" + parameterPorts[i].id;
            properties[i] = map.map (map.handle, uri.c_str());
            seen[i] = parameterPorts[i].defaultValue;
            published[i].store (seen[i]);
            written[i].store (std::nanf (""));
        }
    }

    // Whether the port is one of the parameters'; the host's buffer is kept if so.
    bool connect (uint32_t port, void* data) noexcept
    {
        const auto parameter = port - firstParameterPort();

        if (port < firstParameterPort() || parameter >= parameterPorts.size())
            return false;

        values[parameter] = static_cast<const float*> (data);
        return true;
    }

    // The events for the framework's run: a patch:Set for each port that changed,
    // then those of the host's events that fit. Nothing when no port changed.
    const LV2_Atom_Sequence* eventsFor (const LV2_Atom_Sequence* hostEvents) noexcept
    {
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (events.data()), eventBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);
        bool changed = false;

        for (size_t i = 0; i < parameterPorts.size(); ++i)
        {
            if (values[i] == nullptr)
                continue;

            const auto value = *values[i];

            if (std::isnan (value) || value == seen[i])
                continue;

            seen[i] = value;

            if (value == written[i].exchange (std::nanf ("")))
                continue;

            writeSet (properties[i], value);
            changed = true;
        }

        if (! changed)
            return nullptr;

        if (hostEvents != nullptr && hostEvents->atom.type == forge.Sequence)
            LV2_ATOM_SEQUENCE_FOREACH (hostEvents, event)
                if (! copy (*event))
                    break;

        lv2_atom_forge_pop (&forge, &sequence);
        return reinterpret_cast<const LV2_Atom_Sequence*> (events.data());
    }

    // The ports' values once the framework has been given them, for the UI.
    void publish() noexcept
    {
        for (size_t i = 0; i < parameterPorts.size(); ++i)
            published[i].store (seen[i]);
    }

    float publishedValue (size_t parameter) const noexcept { return published[parameter].load(); }

    // What the UI has just written to a port, from the UI's thread.
    void expectEcho (size_t parameter, float value) noexcept { written[parameter].store (value); }

private:
    void writeSet (LV2_URID property, float value) noexcept
    {
        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_object (&forge, &object, 0, patchSet);
        lv2_atom_forge_key (&forge, patchProperty);
        lv2_atom_forge_urid (&forge, property);
        lv2_atom_forge_key (&forge, patchValue);
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }

    bool copy (const LV2_Atom_Event& event) noexcept
    {
        const auto bytes = (uint32_t) sizeof (LV2_Atom_Event) + lv2_atom_pad_size (event.body.size);

        if (forge.offset + bytes > forge.size)
            return false;

        lv2_atom_forge_frame_time (&forge, event.time.frames);
        lv2_atom_forge_write (&forge, &event.body, (uint32_t) sizeof (LV2_Atom) + event.body.size);
        lv2_atom_forge_pad (&forge, event.body.size);
        return true;
    }

    const LV2_URID patchSet, patchProperty, patchValue;
    std::array<LV2_URID, parameterPorts.size()> properties {};
    std::array<const float*, parameterPorts.size()> values {};
    std::array<float, parameterPorts.size()> seen {};
    std::array<std::atomic<float>, parameterPorts.size()> published, written;
    LV2_Atom_Forge forge {};
    std::vector<uint64_t> events = std::vector<uint64_t> (eventBufferBytes / sizeof (uint64_t));
};

// The host's enabled switch (lv2:enabled), faded: the framework is always given
// 1, so that the processor runs on and its filters follow the input, and the
// output moves between the input and the processed audio over 20 ms whenever
// the switch turns. The framework's own switch would go from the input to audio
// that its filters, stopped while bypassed, compute from a state long past: a
// step up to the size of the side content they remove. At 0 the output is the
// input, bit for bit, and at 1 the processed audio; the first run starts at the
// switch's position, with no fade. A value that is not a number is ignored.
class EnabledFade
{
public:
    EnabledFade (double sampleRate, uint32_t longestRun)
        : step (1.0f / (float) std::max (1.0, sampleRate * fadeSeconds))
    {
        for (auto& channel : dry)
            channel.resize (longestRun);
    }

    // The channels faded: the plug-in is stereo.
    static constexpr size_t channels = 2;

    // What the framework's own switch is connected to.
    float* processing() noexcept { return &alwaysOn; }

    void connect (const float* port) noexcept { enabled = port; }

    // Before the framework runs a part: a copy of its input, where the output
    // needs it. The host may give one buffer for an input and an output.
    void keepInput (const float* const* inputs, uint32_t samples) noexcept
    {
        if (enabled != nullptr && ! std::isnan (*enabled))
            target = *enabled > 0.5f ? 1.0f : 0.0f;

        if (std::isnan (gain))
            gain = target;

        if (gain == 1.0f && target == 1.0f)
            return;

        for (size_t channel = 0; channel < dry.size(); ++channel)
            if (inputs[channel] != nullptr)
                std::copy (inputs[channel], inputs[channel] + samples, dry[channel].begin());
    }

    // After it: the output faded from or to the input kept.
    void fadeOutput (float* const* outputs, uint32_t samples) noexcept
    {
        if (gain == 1.0f && target == 1.0f)
            return;

        auto gainAt = gain;

        for (size_t channel = 0; channel < dry.size(); ++channel)
        {
            if (outputs[channel] == nullptr)
                continue;

            gainAt = gain;

            for (uint32_t i = 0; i < samples; ++i)
            {
                gainAt = target > gainAt ? std::min (target, gainAt + step) : std::max (target, gainAt - step);
                const auto input = dry[channel][i];
                outputs[channel][i] = gainAt == 0.0f ? input
                                    : gainAt == 1.0f ? outputs[channel][i]
                                                     : input + gainAt * (outputs[channel][i] - input);
            }
        }

        gain = gainAt;
    }

private:
    static constexpr double fadeSeconds = 0.02;

    const float step;
    std::array<std::vector<float>, channels> dry;
    const float* enabled = nullptr;
    float alwaysOn = 1.0f;
    float target = 1.0f;
    float gain = std::nanf ("");
};

// One instance: the framework's, the parameters' ports, and the host's
// connections of the ports that a split run moves (the audio ports and the two
// event sequences). The framework is given an empty input sequence and an output
// sequence of the instance's own where the host connects none.
// The processor inside a framework instance. The framework keeps it in a
// private member (JUCE 7.0.5 and 8.0.6 alike: `processor`, a unique_ptr of the
// instance's), which an explicit instantiation may name.
using FrameworkInstance = juce::lv2_client::LV2PluginInstance;
using ProcessorMember = std::unique_ptr<juce::AudioProcessor> FrameworkInstance::*;

ProcessorMember frameworkProcessorMember();

template <ProcessorMember member>
struct FrameworkProcessorMember
{
    friend ProcessorMember frameworkProcessorMember() { return member; }
};

template struct FrameworkProcessorMember<&FrameworkInstance::processor>;

SumfloorProcessor& processorOf (LV2_Handle frameworkInstance)
{
    auto& processor = static_cast<FrameworkInstance*> (frameworkInstance)->*frameworkProcessorMember();
    return static_cast<SumfloorProcessor&> (*processor);
}

class Instance
{
public:
    Instance (LV2_Handle frameworkInstance, double sampleRate, uint32_t blockLength, const LV2_URID_Map& map,
              std::unique_ptr<OwnUridMap> mapOfItsOwn)
        : ownMap (std::move (mapOfItsOwn)),
          framework (frameworkDescriptor()),
          instance (frameworkInstance),
          processor (processorOf (frameworkInstance)),
          longestRun (blockLength),
          eventsInPort ((uint32_t) ports.getPortIndexFor (PortKind::seqInput)),
          eventsOutPort ((uint32_t) ports.getPortIndexFor (PortKind::seqOutput)),
          enabledPort ((uint32_t) ports.getPortIndexFor (PortKind::enabledInput)),
          audio ((size_t) ports.getMaxAudioPortIndex(), nullptr),
          parameters (map),
          enabled (sampleRate, blockLength)
    {
        noEvents.atom = { sizeof (LV2_Atom_Sequence_Body), map.map (map.handle, LV2_ATOM__Sequence) };
        framework.connect_port (instance, enabledPort, enabled.processing());
    }

    ~Instance() { framework.cleanup (instance); }

    LV2_Handle frameworkInstance() const noexcept { return instance; }
    SumfloorProcessor& audioProcessor() const noexcept { return processor; }
    ParameterPorts& controls() noexcept { return parameters; }

    // The framework prepared its processor when it was made, at the parameters'
    // values then; the host's values (its ports, a state it restored since)
    // reach the processor at the first run, and hold from its first sample.
    void activate() noexcept
    {
        framework.activate (instance);
        firstRun = true;
    }

    // The event sequences reach the framework at each run, the parameters'
    // ports never.
    void connect (uint32_t port, void* data) noexcept
    {
        if (parameters.connect (port, data))
            return;

        if (port == eventsInPort)
            hostEventsIn = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == enabledPort)
            enabled.connect (static_cast<const float*> (data));
        else if (port == eventsOutPort)
            hostEventsOut = static_cast<LV2_Atom_Sequence*> (data);
        else
        {
            if (port < audio.size())
                audio[port] = static_cast<float*> (data);

            framework.connect_port (instance, port, data);
        }
    }

    // Longer runs than prepared go to the framework in parts of the prepared
    // length and a last one of the rest. The host's events go with the first part
    // (the framework applies parameter changes at the start of a block anyway),
    // an empty sequence with the others; what the framework writes in each part
    // is added to the host's output sequence, at the part's offset.
    void run (uint32_t samples) noexcept
    {
        chooseSequences();

        if (std::exchange (firstRun, false))
            processor.startNextBlockAtParameterValues();

        if (samples <= longestRun)
        {
            framework.connect_port (instance, eventsInPort, const_cast<LV2_Atom_Sequence*> (eventsIn));
            framework.connect_port (instance, eventsOutPort, eventsOut);
            runFramework (0, samples);
            parameters.publish();
            return;
        }

        const auto capacity = eventsOut->atom.size;

        for (uint32_t offset = 0; offset < samples; offset += longestRun)
        {
            connectPartsPorts (offset, capacity);
            runFramework (offset, std::min (longestRun, samples - offset));

            if (offset > 0)
                appendPartsEvents (offset);
        }

        connectPartsPorts (0, capacity);
        parameters.publish();
    }

private:
    // The framework's run of the samples from the offset on, faded by the switch.
    void runFramework (uint32_t offset, uint32_t samples) noexcept
    {
        std::array<float*, EnabledFade::channels> inputs {}, outputs {};

        for (size_t channel = 0; channel < inputs.size() && channel < (size_t) ports.numInputs; ++channel)
        {
            const auto in = audio[(size_t) ports.getPortIndexForAudioInput ((int) channel)];
            const auto out = audio[(size_t) ports.getPortIndexForAudioOutput ((int) channel)];
            inputs[channel] = in != nullptr ? in + offset : nullptr;
            outputs[channel] = out != nullptr ? out + offset : nullptr;
        }

        enabled.keepInput (inputs.data(), samples);
        framework.run (instance, samples);
        enabled.fadeOutput (outputs.data(), samples);
    }

    // This run's sequences: the ports' events, else the host's, else none; the
    // host's output sequence, else the instance's own, emptied.
    void chooseSequences() noexcept
    {
        const auto* portEvents = parameters.eventsFor (hostEventsIn);
        eventsIn = portEvents != nullptr ? portEvents : hostEventsIn != nullptr ? hostEventsIn : &noEvents;
        eventsOut = hostEventsOut;

        if (eventsOut == nullptr)
        {
            eventsOut = reinterpret_cast<LV2_Atom_Sequence*> (ownEventsOut.data());
            eventsOut->atom = { eventBufferBytes - (uint32_t) sizeof (LV2_Atom), 0 };
        }
    }

    void connectPartsPorts (uint32_t offset, uint32_t capacity) noexcept
    {
        for (size_t port = 0; port < audio.size(); ++port)
            framework.connect_port (instance, (uint32_t) port, audio[port] != nullptr ? audio[port] + offset : nullptr);

        framework.connect_port (instance, eventsInPort, const_cast<LV2_Atom_Sequence*> (offset == 0 ? eventsIn : &noEvents));
        framework.connect_port (instance, eventsOutPort,
                                offset == 0 ? eventsOut : freeSpaceAfterEvents (capacity));
    }

    // Where a later part's events are written: a sequence in the host's output
    // buffer behind the events it holds, or, when no room is left there, one
    // that has room for none.
    LV2_Atom_Sequence* freeSpaceAfterEvents (uint32_t capacity) noexcept
    {
        const auto used = (uint32_t) sizeof (LV2_Atom) + lv2_atom_pad_size (eventsOut->atom.size);

        if (eventsOut->atom.type != noEvents.atom.type || used + sizeof (LV2_Atom_Sequence) > capacity)
        {
            noRoom.atom = { sizeof (LV2_Atom_Sequence), 0 };
            return &noRoom;
        }

        partsEvents = reinterpret_cast<LV2_Atom_Sequence*> (reinterpret_cast<char*> (eventsOut) + used);
        partsEvents->atom = { capacity - used, 0 };
        return partsEvents;
    }

    // Moves the events a later part wrote down behind those of the host's output
    // sequence, their times shifted by the part's offset.
    void appendPartsEvents (uint32_t offset) noexcept
    {
        auto* const written = std::exchange (partsEvents, nullptr);

        if (written == nullptr || written->atom.type != noEvents.atom.type)
            return;

        const auto bytes = written->atom.size - (uint32_t) sizeof (LV2_Atom_Sequence_Body);
        auto* const destination = reinterpret_cast<char*> (written);
        std::memmove (destination, written + 1, bytes);

        eventsOut->atom.size = lv2_atom_pad_size (eventsOut->atom.size) + bytes;

        for (auto* event = reinterpret_cast<LV2_Atom_Event*> (destination);
             ! lv2_atom_sequence_is_end (&eventsOut->body, eventsOut->atom.size, event);
             event = lv2_atom_sequence_next (event))
            event->time.frames += offset;
    }

    const std::unique_ptr<OwnUridMap> ownMap; // outlives the framework's instance, which maps with it
    const LV2_Descriptor& framework;
    const LV2_Handle instance;
    SumfloorProcessor& processor;
    const uint32_t longestRun;
    const PortIndices ports = portIndices();
    const uint32_t eventsInPort, eventsOutPort, enabledPort;
    std::vector<float*> audio;
    ParameterPorts parameters;
    EnabledFade enabled;
    const LV2_Atom_Sequence* hostEventsIn = nullptr;
    LV2_Atom_Sequence* hostEventsOut = nullptr;
    std::vector<uint64_t> ownEventsOut = std::vector<uint64_t> (eventBufferBytes / sizeof (uint64_t));
    const LV2_Atom_Sequence* eventsIn = nullptr;
    LV2_Atom_Sequence* eventsOut = nullptr;
    LV2_Atom_Sequence* partsEvents = nullptr;
    LV2_Atom_Sequence noEvents {};
    LV2_Atom_Sequence noRoom {};
    bool firstRun = false;
};

Instance& instanceOf (LV2_Handle handle)
{
    return *static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
{
    const auto* hostMap = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
    auto ownMap = hostMap == nullptr ? std::make_unique<OwnUridMap>() : nullptr;
    const auto& map = hostMap != nullptr ? *hostMap : ownMap->feature;

    const auto blockLength = preparedBlockLength (features, map);
    const FrameworkFeatures frameworkFeatures (features, map, blockLength);
    auto* const framework = frameworkDescriptor().instantiate (&frameworkDescriptor(), sampleRate, bundlePath,
                                                               frameworkFeatures.get());

    if (framework == nullptr)
        return nullptr;

    return new Instance (framework, sampleRate, blockLength, map, std::move (ownMap));
}

const LV2_State_Interface& frameworkState()
{
    return *static_cast<const LV2_State_Interface*> (frameworkDescriptor().extension_data (LV2_STATE__interface));
}

// The framework's state interface, given the framework's instance.
const LV2_State_Interface stateInterface {
    [] (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
        const LV2_Feature* const* features)
    { return frameworkState().save (instanceOf (handle).frameworkInstance(), store, state, flags, features); },
    [] (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state, uint32_t flags,
        const LV2_Feature* const* features)
    { return frameworkState().restore (instanceOf (handle).frameworkInstance(), retrieve, state, flags, features); }
};

// The state interface, wrapped, and the framework's own extension with which its
// helper writes the description, which takes no instance; nothing else, since
// the framework's interfaces would be given this entry's instances.
const void* extensionData (const char* uri)
{
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &stateInterface;

    if (std::strcmp (uri, JUCE_TURTLE_RECALL_URI) == 0)
        return frameworkDescriptor().extension_data (uri);

    return nullptr;
}

const LV2_Descriptor descriptor {
    JucePlugin_LV2URI,
    instantiate,
    [] (LV2_Handle handle, uint32_t port, void* data) { instanceOf (handle).connect (port, data); },
    [] (LV2_Handle handle) { instanceOf (handle).activate(); },
    [] (LV2_Handle handle, uint32_t samples) { instanceOf (handle).run (samples); },
    [] (LV2_Handle handle) { frameworkDescriptor().deactivate (instanceOf (handle).frameworkInstance()); },
    [] (LV2_Handle handle) { delete &instanceOf (handle); },
    extensionData
};

const LV2UI_Descriptor& frameworkUiDescriptor()
{
    return *juce::lv2_client::sumfloorFrameworkLv2UiDescriptor (0);
}

// The editor's changes written to the parameters' ports, so that the host's own
// controls and its automation follow the editor: the framework's UI changes the
// processor directly, and the host learns of it only through the ports. Runs on
// the UI's thread, at each idle call. A value is written when the processor's
// differs from the port's as the last run saw it, once; the host's own changes
// reach the processor through the ports at a run, or through the UI as the host
// tells it of them, and are not written back.
class EditorToPorts
{
public:
    EditorToPorts (Instance& pluginIn, LV2UI_Write_Function writeIn, LV2UI_Controller controllerIn)
        : plugin (pluginIn), write (writeIn), controller (controllerIn)
    {
        for (auto* parameter : plugin.audioProcessor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                for (size_t i = 0; i < parameterPorts.size(); ++i)
                    if (ranged->getParameterID() == parameterPorts[i].id)
                        parameters[i] = ranged;

        written.fill (std::nanf (""));
        lastPorts.fill (std::nanf (""));
    }

    void writeChanges()
    {
        auto& ports = plugin.controls();

        for (size_t i = 0; i < parameterPorts.size(); ++i)
        {
            if (parameters[i] == nullptr)
                continue;

            const auto port = ports.publishedValue (i);

            if (port != lastPorts[i])
            {
                lastPorts[i] = port;
                written[i] = std::nanf ("");
            }

            const auto normalised = parameters[i]->getValue();
            auto value = parameters[i]->convertFrom0to1 (normalised);

            if (isPortsValue (*parameters[i], normalised, port) || value == written[i])
                continue;

            written[i] = value;
            ports.expectEcho (i, value);
            write (controller, firstParameterPort() + (uint32_t) i, sizeof (float), 0, &value);
        }
    }

    // A port's value as the host tells the UI (its own controls, its automation,
    // the values it holds when the UI opens): the processor, and so the editor,
    // takes it at once, also from a host that does not run the plug-in while the
    // UI is open. A value that the plug-in saw at its last run changes nothing:
    // it is the host's echo of a run, or a port still at its default while a
    // restored state has other values. It is not written back.
    void takeHostValue (uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        const auto i = (size_t) (port - firstParameterPort());

        if (port < firstParameterPort() || i >= parameterPorts.size() || parameters[i] == nullptr
            || format != 0 || size != sizeof (float) || buffer == nullptr)
            return;

        float value;
        std::memcpy (&value, buffer, sizeof (value));

        if (std::isnan (value) || value == plugin.controls().publishedValue (i))
            return;

        // What the parameter holds may differ from the value by a rounding step of
        // its mapping; that is what the next idle compares.
        parameters[i]->setValueNotifyingHost (parameters[i]->convertTo0to1 (value));
        written[i] = parameters[i]->convertFrom0to1 (parameters[i]->getValue());
    }

private:
    // Whether the parameter holds the port's value: a host's value reaches the
    // parameter normalised and back, which may move it by a rounding step.
    static bool isPortsValue (const juce::RangedAudioParameter& parameter, float normalised, float port)
    {
        return std::abs (parameter.convertTo0to1 (port) - normalised) < 1.0e-6f;
    }

    Instance& plugin;
    const LV2UI_Write_Function write;
    const LV2UI_Controller controller;
    std::array<juce::RangedAudioParameter*, parameterPorts.size()> parameters {};
    std::array<float, parameterPorts.size()> written {}, lastPorts {};
};

// Each open UI's writer, by the framework's UI handle, which is the UI's handle
// towards the host. Hosts make, idle and close UIs on their UI thread.
std::map<LV2UI_Handle, std::unique_ptr<EditorToPorts>>& editorWriters()
{
    static std::map<LV2UI_Handle, std::unique_ptr<EditorToPorts>> writers;
    return writers;
}

// The framework's UI, given the framework's instance where the host gives the UI
// access to the instance it made through this entry.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    std::vector<LV2_Feature> uiFeatures;
    Instance* plugin = nullptr;

    for (auto feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        const auto isInstance = std::strcmp ((*feature)->URI, LV2_INSTANCE_ACCESS_URI) == 0 && (*feature)->data != nullptr;

        if (isInstance)
            plugin = &instanceOf ((*feature)->data);

        uiFeatures.push_back ({ (*feature)->URI, isInstance ? plugin->frameworkInstance() : (*feature)->data });
    }

    std::vector<const LV2_Feature*> pointers;

    for (const auto& feature : uiFeatures)
        pointers.push_back (&feature);

    pointers.push_back (nullptr);
    auto* const ui = frameworkUiDescriptor().instantiate (&frameworkUiDescriptor(), pluginUri, bundlePath, write,
                                                         controller, widget, pointers.data());

    if (ui == nullptr || plugin == nullptr || write == nullptr)
        return ui;

    editorWriters()[ui] = std::make_unique<EditorToPorts> (*plugin, write, controller);

    return ui;
}

const LV2UI_Idle_Interface& frameworkIdle()
{
    return *static_cast<const LV2UI_Idle_Interface*> (frameworkUiDescriptor().extension_data (LV2_UI__idleInterface));
}

// The framework's idle, which runs its UI's events, then the editor's changes
// written to the ports.
const LV2UI_Idle_Interface idleInterface { [] (LV2UI_Handle ui)
{
    const auto result = frameworkIdle().idle (ui);
    const auto writer = editorWriters().find (ui);

    if (writer != editorWriters().end())
        writer->second->writeChanges();

    return result;
} };

LV2UI_Descriptor uiDescriptor()
{
    auto ui = frameworkUiDescriptor();
    ui.instantiate = instantiateUi;
    ui.port_event = [] (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        const auto writer = editorWriters().find (handle);

        if (writer != editorWriters().end())
            writer->second->takeHostValue (port, size, format, buffer);

        if (const auto frameworkPortEvent = frameworkUiDescriptor().port_event)
            frameworkPortEvent (handle, port, size, format, buffer);
    };
    ui.cleanup = [] (LV2UI_Handle handle)
    {
        editorWriters().erase (handle);
        frameworkUiDescriptor().cleanup (handle);
    };
    ui.extension_data = [] (const char* uri) -> const void*
    {
        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idleInterface;

        return frameworkUiDescriptor().extension_data (uri);
    };
    return ui;
}
} // namespace
} // namespace sumfloor::lv2

const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &sumfloor::lv2::descriptor : nullptr;
}

const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    static const auto ui = sumfloor::lv2::uiDescriptor();
    return index == 0 ? &ui : nullptr;
}
