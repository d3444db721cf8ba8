// The built Sumfloor.lv2 instantiated through lilv with the features and options
// that hosts really pass, among them those the framework's own LV2 entry refuses:
// Audacity's (its maximum block length an Int of 8 bytes), a host that promises
// no bound on its blocks, and hosts that name no maximum. Each must instantiate,
// and its audio at the four settings must equal sumfloor-render's at the block
// length the host runs, sample for sample; a run three times longer than the
// prepared maximum must give what runs of that maximum give, allocate nothing,
// and report a restored state in its output events as the framework does.

#include "Lv2Host.h"
#include "RenderedAudio.h"
#include "common/AllocationCounting.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/log/log.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace sumfloor::lv2;

constexpr double sampleRate = 48000.0;

// The URIs a host maps, numbered from 1 in the order asked for.
class UridMap
{
public:
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;

        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle self, const char* uri) { return static_cast<UridMap*> (self)->map (uri); } };
    LV2_URID_Unmap unmapFeature { this, [] (LV2_URID_Unmap_Handle self, LV2_URID urid)
                                  {
                                      const auto& all = static_cast<UridMap*> (self)->uris;
                                      return urid >= 1 && urid <= all.size() ? all[urid - 1].c_str() : nullptr;
                                  } };

private:
    std::vector<std::string> uris;
};

enum class Type { Int, Long, Float, Double };

// An option as a host declares it: the atom type, the size it gives, the value.
struct Option
{
    const char* key;
    Type type;
    uint32_t size;
    double value;
};

struct HostProfile
{
    const char* name;
    std::vector<const char*> featuresWithoutData;
    bool audacityExtras; // the old uri-map, urid:unmap and log:log
    std::vector<Option> options;
    uint32_t runLength;     // the blocks the host runs
    uint32_t preparedBlock; // the maximum the plug-in prepares for them
};

// Audacity 3.2.4 and 3.7.3 offer the same features and options: their LV2 host
// code (LV2FeaturesList.cpp and LV2InstanceFeaturesList.cpp) did not change
// between the two. The block lengths are size_t, declared atom:Int; the maximum
// and the nominal length are 2^20 at instantiation, and the effect runs in blocks
// of its buffer size setting, 8192 unless changed.
const std::vector<const char*> audacityFeatures { LV2_UI__noUserResize, LV2_UI__fixedSize, LV2_UI__idleInterface,
                                                  LV2_UI_PREFIX "makeResident", LV2_BUF_SIZE__boundedBlockLength,
                                                  LV2_BUF_SIZE__fixedBlockLength,
                                                  "http://kxstudio.sf.net/ns/lv2ext/external-ui#Widget" };

const HostProfile hostProfiles[] {
    { "Audacity", audacityFeatures, true,
      { { LV2_BUF_SIZE__sequenceSize, Type::Int, 4, 8192 },
        { LV2_BUF_SIZE__minBlockLength, Type::Int, 8, 1 },
        { LV2_BUF_SIZE__maxBlockLength, Type::Int, 8, 1 << 20 },
        { LV2_BUF_SIZE__nominalBlockLength, Type::Int, 8, 1 << 20 },
        { LV2_PARAMETERS__sampleRate, Type::Float, 4, sampleRate } },
      8192, 65536 },
    // Its maximum is not a multiple of the glide's 16-sample grid, so that a run
    // split elsewhere than at the maximum gives other audio while gliding.
    { "NoBound", {}, false, { { LV2_BUF_SIZE__maxBlockLength, Type::Long, 4, 1000 } }, 1000, 1000 },
    { "NominalOnly", { LV2_BUF_SIZE__boundedBlockLength }, false,
      { { LV2_BUF_SIZE__nominalBlockLength, Type::Double, 8, 1000 } }, 1000, 1000 },
    { "NoBlockLength", { LV2_BUF_SIZE__boundedBlockLength }, false,
      { { LV2_PARAMETERS__sampleRate, Type::Float, 4, sampleRate } }, 512, 4096 },
};

void PrintTo (const HostProfile& profile, std::ostream* stream)
{
    *stream << profile.name;
}

// A host the framework's own entry accepts, preparing the given maximum.
HostProfile acceptedHost (uint32_t maximum)
{
    return { "accepted", { LV2_BUF_SIZE__boundedBlockLength }, false,
             { { LV2_BUF_SIZE__maxBlockLength, Type::Int, 4, (double) maximum } }, maximum, maximum };
}

int logPrintf (LV2_Log_Handle, LV2_URID, const char*, ...) { return 0; }
int logVPrintf (LV2_Log_Handle, LV2_URID, const char*, va_list) { return 0; }

// What a host passes to instantiate, built from a profile; the arrays live as
// long as it does.
class HostFeatures
{
public:
    HostFeatures (UridMap& map, const HostProfile& profile)
    {
        for (const auto* uri : profile.featuresWithoutData)
            features.push_back ({ uri, nullptr });

        if (profile.audacityExtras)
        {
            features.push_back ({ "http://lv2plug.in/ns/ext/uri-map", &uriMap });
            features.push_back ({ LV2_URID__unmap, &map.unmapFeature });
            features.push_back ({ LV2_LOG__log, &log });
        }

        features.push_back ({ LV2_URID__map, &map.mapFeature });

        values.resize (profile.options.size());

        for (size_t i = 0; i < profile.options.size(); ++i)
        {
            const auto& option = profile.options[i];
            write (option, &values[i]);
            options.push_back ({ LV2_OPTIONS_INSTANCE, 0, map.map (option.key), option.size,
                                 map.map (typeUri (option.type)), &values[i] });
        }

        options.push_back ({});
        features.push_back ({ LV2_OPTIONS__options, options.data() });

        for (auto& feature : features)
            pointers.push_back (&feature);

        pointers.push_back (nullptr);
    }

    const LV2_Feature* const* get() const { return pointers.data(); }

private:
    static const char* typeUri (Type type)
    {
        switch (type)
        {
            case Type::Int: return LV2_ATOM__Int;
            case Type::Long: return LV2_ATOM__Long;
            case Type::Float: return LV2_ATOM__Float;
            case Type::Double: return LV2_ATOM__Double;
        }

        return nullptr;
    }

    // The value in the type and size the option declares, little end first as on
    // the hosts' machines.
    static void write (const Option& option, uint64_t* storage)
    {
        *storage = 0;
        const auto integer = (int64_t) option.value;
        const auto single = (float) option.value;

        if (option.type == Type::Int || option.type == Type::Long)
            std::memcpy (storage, &integer, option.size);
        else if (option.size == 4)
            std::memcpy (storage, &single, 4);
        else
            std::memcpy (storage, &option.value, 8);
    }

    // The feature of the uri-map extension, which urid:map has replaced.
    struct UriMap
    {
        void* data;
        uint32_t (*uriToId) (void*, const char*, const char*);
    };

    UriMap uriMap { nullptr, [] (void*, const char*, const char*) -> uint32_t { return 0; } };
    LV2_Log_Log log { nullptr, logPrintf, logVPrintf };
    std::vector<uint64_t> values;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> pointers;
};

// The ports as the description declares them, found by their classes.
struct Ports
{
    std::vector<uint32_t> audioIn, audioOut;
    uint32_t eventsIn = 0, eventsOut = 0;
    struct Control
    {
        uint32_t index;
        float value; // the default
        std::string symbol;
    };

    std::vector<Control> controls;
};

// One property of a saved state.
struct Property
{
    uint32_t key, type;
    std::string value;
};

// A parameter change the plug-in reported: when, from the signal's start, and which.
struct Report
{
    int64_t frame;
    LV2_URID parameter;
};

struct Processed
{
    juce::AudioBuffer<float> audio;
    std::vector<Report> reported;
    std::vector<Property> state;
};

// Sequences of 64-bit words, as LV2 aligns events.
using EventBuffer = std::vector<uint64_t>;
constexpr size_t eventBufferBytes = 8192;

struct LilvHost : ::testing::TestWithParam<HostProfile>
{
    void SetUp() override
    {
        world = lilv_world_new();
        auto* bundle = lilv_new_file_uri (world, nullptr, (builtBundle().getFullPathName() + "/").toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, pluginUri);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        lilv_node_free (uri);
        ASSERT_NE (plugin, nullptr) << "lilv found no " << pluginUri << " in " << builtBundle().getFullPathName();
        ports = findPorts();

        const auto length = (int) juce::jmax (3 * GetParam().preparedBlock, 4 * GetParam().runLength, 48000u);
        // The signal plays from its first sample: the values a host gives before the
        // first run, or with it, hold from its start, as the renderer's settings do.
        signal = testSignal (sampleRate, 0, length);
        ASSERT_TRUE (writeWav (input.getFile(), signal, sampleRate));
    }

    void TearDown() override { lilv_world_free (world); }

    Ports findPorts()
    {
        const auto is = [&] (const LilvPort* port, const char* classUri)
        {
            auto* node = lilv_new_uri (world, classUri);
            const auto result = lilv_port_is_a (plugin, port, node);
            lilv_node_free (node);
            return result;
        };

        Ports found;
        std::vector<float> defaults (lilv_plugin_get_num_ports (plugin));
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        {
            const auto* port = lilv_plugin_get_port_by_index (plugin, i);
            const auto input = is (port, LV2_CORE__InputPort);

            if (is (port, LV2_CORE__AudioPort))
                (input ? found.audioIn : found.audioOut).push_back (i);
            else if (is (port, LV2_ATOM__AtomPort))
                (input ? found.eventsIn : found.eventsOut) = i;
            else
                found.controls.push_back ({ i, defaults[i], lilv_node_as_string (lilv_port_get_symbol (plugin, port)) });
        }

        return found;
    }

    // The host's events: the settings as patch:Set messages, or none.
    void writeEvents (EventBuffer& buffer, const Settings* settings)
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &map.mapFeature);
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffer.data()), eventBufferBytes);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        if (settings != nullptr)
        {
            const std::pair<const char*, float> values[] {
                { "freq", settings->freq },
                { "slope", settings->slopeDb == 12 ? 0.0f : settings->slopeDb == 24 ? 1.0f : 2.0f },
                { "width", settings->width },
                { "listen", settings->listen ? 1.0f : 0.0f },
            };

            for (const auto& [id, value] : values)
            {
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, map.map (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, map.map (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, map.map ((std::string (pluginUri) + ":" + id).c_str()));
                lv2_atom_forge_key (&forge, map.map (LV2_PATCH__value));
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &object);
            }
        }

        lv2_atom_forge_pop (&forge, &sequence);
    }

    // The audio through an instance made with the profile's features, in runs of
    // the given length: the settings sent with the first run, or a saved state
    // restored before it, and the control ports at their defaults but for those
    // given by symbol. Also the parameter changes it reported and its state
    // after the last run.
    std::optional<Processed> process (const HostProfile& profile, const Settings* settings,
                                      juce::AudioBuffer<float> audio, uint32_t runLength,
                                      const std::vector<Property>& restored = {},
                                      const std::map<std::string, float>& portValues = {},
                                      const std::function<void (int start, std::vector<Ports::Control>&)>& beforeRun = {})
    {
        const HostFeatures features (map, profile);
        auto* instance = lilv_plugin_instantiate (plugin, sampleRate, features.get());

        if (instance == nullptr)
        {
            ADD_FAILURE() << "lilv_plugin_instantiate gave no instance for the " << profile.name << " host";
            return std::nullopt;
        }

        Processed processed { audio, {}, {} };
        auto controls = ports.controls;
        EventBuffer eventsIn (eventBufferBytes / 8), eventsOut (eventBufferBytes / 8);

        for (auto& control : controls)
        {
            if (const auto given = portValues.find (control.symbol); given != portValues.end())
                control.value = given->second;

            lilv_instance_connect_port (instance, control.index, &control.value);
        }

        lilv_instance_connect_port (instance, ports.eventsIn, eventsIn.data());
        lilv_instance_connect_port (instance, ports.eventsOut, eventsOut.data());
        lilv_instance_activate (instance);

        if (! restored.empty())
            restore (instance, restored);

        for (int start = 0; start < audio.getNumSamples(); start += (int) runLength)
        {
            const auto length = juce::jmin ((int) runLength, audio.getNumSamples() - start);

            if (beforeRun)
                beforeRun (start, controls);

            for (size_t channel = 0; channel < 2; ++channel)
            {
                lilv_instance_connect_port (instance, ports.audioIn[channel], audio.getWritePointer ((int) channel, start));
                lilv_instance_connect_port (instance, ports.audioOut[channel], processed.audio.getWritePointer ((int) channel, start));
            }

            writeEvents (eventsIn, start == 0 ? settings : nullptr);
            auto* out = reinterpret_cast<LV2_Atom_Sequence*> (eventsOut.data());
            out->atom = { (uint32_t) (eventBufferBytes - sizeof (LV2_Atom)), map.map (LV2_ATOM__Chunk) };
            const auto counts = sumfloor::test::countDuring ([&] { lilv_instance_run (instance, (uint32_t) length); });
            runAllocations += counts.allocations + counts.frees;
            readReports (*out, start, length, processed.reported);
        }

        processed.state = save (instance);
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
        return processed;
    }

    // The patch:Set events of one run's output sequence, which must lie within the
    // buffer and the run.
    void readReports (const LV2_Atom_Sequence& sequence, int start, int length, std::vector<Report>& reports)
    {
        ASSERT_EQ (sequence.atom.type, map.map (LV2_ATOM__Sequence));
        ASSERT_LE (sizeof (LV2_Atom) + sequence.atom.size, eventBufferBytes);

        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
        {
            EXPECT_GE (event->time.frames, 0);
            EXPECT_LT (event->time.frames, length);
            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);

            if (event->body.type != map.map (LV2_ATOM__Object) || object->body.otype != map.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            lv2_atom_object_get (object, map.map (LV2_PATCH__property), &property, 0);

            if (property != nullptr)
                reports.push_back ({ start + event->time.frames, reinterpret_cast<const LV2_Atom_URID*> (property)->body });
        }
    }

    const LV2_State_Interface& stateInterface (LilvInstance* instance)
    {
        return *static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
    }

    std::vector<Property> save (LilvInstance* instance)
    {
        std::vector<Property> saved;
        const auto store = [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
        {
            static_cast<std::vector<Property>*> (handle)->push_back ({ key, type, std::string (static_cast<const char*> (value), size) });
            return LV2_STATE_SUCCESS;
        };

        stateInterface (instance).save (lilv_instance_get_handle (instance), store, &saved, LV2_STATE_IS_POD, nullptr);
        return saved;
    }

    void restore (LilvInstance* instance, const std::vector<Property>& properties)
    {
        const auto retrieve = [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
        {
            for (const auto& property : *static_cast<const std::vector<Property>*> (handle))
            {
                if (property.key == key)
                {
                    *size = property.value.size();
                    *type = property.type;
                    *flags = LV2_STATE_IS_POD;
                    return property.value.data();
                }
            }

            return nullptr;
        };

        EXPECT_EQ (stateInterface (instance).restore (lilv_instance_get_handle (instance), retrieve,
                                                      const_cast<std::vector<Property>*> (&properties), 0, nullptr),
                   LV2_STATE_SUCCESS);
    }

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    UridMap map;
    Ports ports;
    long runAllocations = 0; // and frees, in the runs of every instance processed

    juce::AudioBuffer<float> signal;
    const juce::TemporaryFile input { ".wav" };
};

TEST_P (LilvHost, InstantiatesAndRunsItsBlocksAsTheRendererDoes)
{
    const auto& profile = GetParam();

    for (const auto& settings : comparedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto actual = process (profile, &settings, signal, profile.runLength);
        ASSERT_TRUE (actual.has_value());

        const auto blockLength = juce::jmin (profile.runLength, profile.preparedBlock);
        const auto expected = renderWithTheRenderer (input.getFile(), settings, (int) blockLength);
        ASSERT_TRUE (expected.has_value());
        EXPECT_EQ (differingSamples (actual->audio, *expected, 0), 0);
        EXPECT_GT (differingSamples (actual->audio, signal, 0), signal.getNumSamples() / 2)
            << "the plug-in left the audio as it was";
    }
}

// The run is split into runs of the prepared maximum: the audio is what a host
// that the framework accepts gets in runs of that maximum, and the renderer's at
// that block length. No run allocates or frees memory.
TEST_P (LilvHost, RunsThreeTimesThePreparedMaximumAsRunsOfIt)
{
    const auto& profile = GetParam();
    const auto maximum = profile.preparedBlock;

    for (const auto& settings : comparedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto actual = process (profile, &settings, signal, 3 * maximum);
        const auto inRunsOfTheMaximum = process (acceptedHost (maximum), &settings, signal, maximum);
        const auto expected = renderWithTheRenderer (input.getFile(), settings, (int) maximum);
        ASSERT_TRUE (actual.has_value() && inRunsOfTheMaximum.has_value() && expected.has_value());
        EXPECT_EQ (differingSamples (actual->audio, inRunsOfTheMaximum->audio, 0), 0);
        EXPECT_EQ (differingSamples (actual->audio, *expected, 0), 0);
    }

   #if SUMFLOOR_COUNT_MALLOC
    EXPECT_EQ (runAllocations, 0);
   #endif
}

// A state restored before a run three times the prepared maximum: the run
// reports the parameters the state changed, at its start, in events that lie
// within it, and the state saved after it is the one restored.
TEST_P (LilvHost, ReportsARestoredStateInALongRun)
{
    const auto maximum = GetParam().preparedBlock;
    const auto& moved = comparedSettings[1];
    const auto saved = process (GetParam(), &moved, testSignal (sampleRate, 0, (int) maximum), maximum);
    ASSERT_TRUE (saved.has_value());
    ASSERT_FALSE (saved->state.empty());

    const auto restored = process (GetParam(), nullptr, testSignal (sampleRate, 0, 3 * (int) maximum), 3 * maximum, saved->state);
    ASSERT_TRUE (restored.has_value());

    std::set<LV2_URID> reported;

    for (const auto& report : restored->reported)
    {
        EXPECT_EQ (report.frame, 0);
        reported.insert (report.parameter);
    }

    const auto parameter = [&] (const char* id) { return map.map ((std::string (pluginUri) + ":" + id).c_str()); };
    EXPECT_EQ (reported, (std::set<LV2_URID> { parameter ("freq"), parameter ("slope"), parameter ("width") }));
    ASSERT_EQ (restored->state.size(), saved->state.size());

    for (size_t i = 0; i < saved->state.size(); ++i)
        EXPECT_EQ (restored->state[i].value, saved->state[i].value);
}

// The parameters' control ports as a host sets them, by symbol.
std::map<std::string, float> portValuesFor (const Settings& settings)
{
    return { { "freq", settings.freq },
             { "slope", settings.slopeDb == 12 ? 0.0f : settings.slopeDb == 24 ? 1.0f : 2.0f },
             { "width", settings.width },
             { "listen", settings.listen ? 1.0f : 0.0f } };
}

// The rule between a restored state and the control ports: ports that hold their
// defaults leave the state's values (a session saved before the ports existed
// restores them so); ports the host has moved reach the processor; a port that
// is not a number is ignored.
TEST_P (LilvHost, KeepsARestoredStateUntilTheHostMovesAPort)
{
    const auto& profile = GetParam();
    const auto& stateSettings = comparedSettings[1];
    const auto& portSettings = comparedSettings[2];
    const auto saved = process (profile, &stateSettings, testSignal (sampleRate, 0, 1024), 1024);
    ASSERT_TRUE (saved.has_value());

    auto notANumber = portValuesFor (portSettings);

    for (auto& [symbol, value] : notANumber)
        value = std::nanf ("");

    struct Case
    {
        const char* name;
        bool restoresTheState;
        std::map<std::string, float> ports;
        const Settings& expected;
    };

    const Case cases[] {
        { "state, ports at their defaults", true, {}, stateSettings },
        { "state and ports that agree", true, portValuesFor (stateSettings), stateSettings },
        { "ports alone", false, portValuesFor (portSettings), portSettings },
        { "state, ports moved elsewhere", true, portValuesFor (portSettings), portSettings },
        { "state, ports not numbers", true, notANumber, stateSettings },
        { "ports not numbers alone", false, notANumber, comparedSettings[0] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto actual = process (profile, nullptr, signal, profile.runLength,
                                     c.restoresTheState ? saved->state : std::vector<Property> {}, c.ports);
        const auto expected = renderWithTheRenderer (input.getFile(), c.expected,
                                                     (int) juce::jmin (profile.runLength, profile.preparedBlock));
        ASSERT_TRUE (actual.has_value() && expected.has_value());
        EXPECT_EQ (differingSamples (actual->audio, *expected, 0), 0);
    }
}

// The host's enabled switch at 0 gives the input back, with the parameters'
// ports connected and moved from their defaults.
TEST_P (LilvHost, WithTheEnabledPortAtZeroGivesTheInputBack)
{
    auto ports = portValuesFor (comparedSettings[1]);
    ports["enabled"] = 0.0f;
    const auto bypassed = process (GetParam(), nullptr, signal, GetParam().runLength, {}, ports);
    ASSERT_TRUE (bypassed.has_value());
    EXPECT_EQ (differingSamples (bypassed->audio, signal, 0), 0);
}

// The largest change from one sample to the next in either channel, over the
// samples from `from` to `to`.
float largestStep (const juce::AudioBuffer<float>& audio, int from, int to)
{
    float largest = 0.0f;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = juce::jmax (1, from); i < juce::jmin (to, audio.getNumSamples()); ++i)
            largest = juce::jmax (largest, std::abs (audio.getSample (channel, i) - audio.getSample (channel, i - 1)));

    return largest;
}

// The host's enabled switch turns without a click, to 0 and back to 1: the
// output moves between the processed audio and the input with no step larger
// than twice the input's largest. A signal of two sines, so that steps mean
// edges, the low one all side content, which the processing removes: a hard
// switch steps by up to its size, 14 times the input's largest step (the
// framework's own switch did, going back to processing from filters stopped
// while bypassed). The switch goes back at four run starts, which meet the low
// sine at different phases.
TEST_P (LilvHost, TurnsTheEnabledSwitchWithoutAStep)
{
    const auto& profile = GetParam();
    const auto length = (int) (3 * sampleRate);
    juce::AudioBuffer<float> sines (2, length);

    for (int i = 0; i < length; ++i)
    {
        const auto low = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / sampleRate);
        const auto high = 0.2 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / sampleRate);
        sines.setSample (0, i, (float) (high + low));
        sines.setSample (1, i, (float) (high - low));
    }

    const auto inputsStep = largestStep (sines, 1, length);
    const auto run = (int) profile.runLength;
    const auto firstRunAfterOneSecond = (int) sampleRate / run * run + run;

    for (int k = 0; k < 4; ++k)
    {
        const auto backAt = firstRunAfterOneSecond + k * run;
        SCOPED_TRACE ("processing again at sample " + std::to_string (backAt));
        const auto setEnabled = [&] (int start, std::vector<Ports::Control>& controls)
        {
            for (auto& control : controls)
                if (control.symbol == "enabled")
                    control.value = start >= run && start < backAt ? 0.0f : 1.0f;
        };

        const auto actual = process (profile, nullptr, sines, profile.runLength, {}, {}, setEnabled);
        ASSERT_TRUE (actual.has_value());
        EXPECT_EQ (differingSamples (actual->audio, sines, backAt - run) - differingSamples (actual->audio, sines, backAt), 0)
            << "the run before was not bypassed";
        EXPECT_LE (largestStep (actual->audio, run - 1, run + (int) sampleRate / 10), 2.0f * inputsStep) << "turning to 0";
        EXPECT_LE (largestStep (actual->audio, backAt - 1, backAt + (int) sampleRate / 10), 2.0f * inputsStep) << "turning to 1";
        EXPECT_GT (differingSamples (actual->audio, sines, backAt), (length - backAt) / 2) << "it does not process again";
    }
}

// The extensions the entry answers: the state interface, which it wraps to take
// its own instance, and the framework's helper's, with which the build writes
// the description and which takes no instance; none other.
TEST_P (LilvHost, AnswersOnlyTheExtensionsTheEntryWrapsOrHasChecked)
{
    const HostFeatures features (map, GetParam());
    auto* instance = lilv_plugin_instantiate (plugin, sampleRate, features.get());
    ASSERT_NE (instance, nullptr);

    for (const auto* uri : { LV2_STATE__interface, "https://lv2-extensions.juce.com/turtle_recall" })
        EXPECT_NE (lilv_instance_get_extension_data (instance, uri), nullptr) << uri;

    for (const auto* uri : { LV2_OPTIONS__interface, "http://lv2plug.in/ns/ext/worker#interface",
                             "http://lv2plug.in/ns/ext/state#threadSafeRestore", "urn:sumfloor:no-such-extension" })
        EXPECT_EQ (lilv_instance_get_extension_data (instance, uri), nullptr) << uri;

    lilv_instance_free (instance);
}

INSTANTIATE_TEST_SUITE_P (Hosts, LilvHost, ::testing::ValuesIn (hostProfiles),
                          [] (const ::testing::TestParamInfo<HostProfile>& info) { return std::string (info.param.name); });

} // namespace
