// The built Sumfloor.clap through the tests' own CLAP host: the factory and its
// descriptor, the ports and parameters the plug-in offers, the audio at the
// settings a user picks (equal to the renderer's sample for sample), parameter
// events that land on their samples, the state, which crosses to and from the
// VST3 and the LV2, and the audio thread, which allocates nothing. The cross
// builds' (run under Wine or qemu-aarch64) have no LV2 to cross to.
#include "../host/HostedPlugin.h"
#include "../host/ProcessorBlob.h"
#include "../lv2/RenderedAudio.h"
#if SUMFLOOR_CLAP_TESTS_LV2
 #include "../lv2/Lv2Host.h"
#endif
#include "TestedClap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace
{
using namespace sumfloor::clapharness;
using sumfloor::lv2::comparedSettings;
using sumfloor::lv2::differingSamples;
using sumfloor::lv2::Settings;
using sumfloor::lv2::testSignal;

// The one rate for activation, test signals and the reference render, so that two outputs can be
// compared sample by sample.
constexpr double sampleRate = 48000.0;
// Also the maximum number of frames given to activate, so a run may not use longer blocks. An
// event's offset lies in its block when it is 0 to 511.
constexpr uint32_t blockLength = 512;

// The parameters as a CLAP host must see them, in order; the identifiers are
// the VST3's parameter numbers and never change.
struct Expected
{
    clap_id id;
    const char* name;
    // In plain units, not normalised. The parameter test compares these with exact equality, so a
    // change of range or default in the plug-in has to be repeated here.
    double minimum, maximum, defaultValue;
    bool stepped;
};

// The order counts: the row at an index is compared with what get_info returns for that index, and
// the number of rows is the number of parameters the plug-in must report.
constexpr Expected expectedParameters[] = {
    { freqId, "Sumfloor", 20.0, 500.0, 120.0, false },
    { slopeId, "Slope", 0.0, 2.0, 1.0, true },
    { widthId, "Width above", 0.0, 200.0, 100.0, false },
    { listenId, "Listen to removed", 0.0, 1.0, 0.0, true },
};

// GoogleTest builds a new fixture for each test, so each one opens the library anew. Instances are
// locals of the test bodies and go before the fixture's library, whose code they run.
class ClapHost : public ::testing::Test
{
protected:
    // Uses EXPECT because GoogleTest's ASSERT macros cannot return from a function that gives back
    // a value. After a failure the caller still gets an instance, with a null plug-in. The calling
    // thread becomes the instance's main thread.
    std::unique_ptr<Instance> create() const
    {
        auto instance = std::make_unique<Instance> (*library, pluginId);
        EXPECT_NE (instance->plugin, nullptr);
        return instance;
    }

    // The && keeps activate from being called when the plug-in could not be created; the failure
    // is recorded and the instance is returned all the same.
    std::unique_ptr<Instance> activated() const
    {
        auto instance = create();
        EXPECT_TRUE (instance->plugin != nullptr && instance->activate (sampleRate, blockLength));
        return instance;
    }

    const std::unique_ptr<Library> library = openTestedClap();
};

// Maps a slope to the plain value of the stepped parameter: 12 gives 0, 24 gives 1, and 48, like
// any other number, gives 2.
int slopeIndex (int decibelsPerOctave)
{
    return decibelsPerOctave == 12 ? 0 : decibelsPerOctave == 24 ? 1 : 2;
}

// Puts all four parameters at the same sample, by default the first of the run, so that a run
// never starts out with a mix of old and new settings. A slope of 48 dB per octave is sent as 2.0,
// and listening as 1.0.
std::vector<ParameterEvent> eventsFor (const Settings& settings, uint32_t block = 0, uint32_t offset = 0)
{
    return { { block, offset, freqId, settings.freq },
             { block, offset, slopeId, (double) slopeIndex (settings.slopeDb) },
             { block, offset, widthId, settings.width },
             { block, offset, listenId, settings.listen ? 1.0 : 0.0 } };
}

// A parameter without a value is left out instead of entered as 0, so comparing two of these maps
// also notices a parameter that one side lacks.
std::map<clap_id, double> valuesOf (const Instance& instance)
{
    std::map<clap_id, double> values;
    for (const auto& expected : expectedParameters)
        if (const auto value = instance.value (expected.id))
            values[expected.id] = *value;

    return values;
}

// The block holds its own copy of the bytes, so the vector may go first.
juce::MemoryBlock asBlock (const std::vector<char>& bytes)
{
    return { bytes.data(), bytes.size() };
}

std::vector<char> asBytes (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const char*> (block.getData());
    return { data, data + block.getSize() };
}

// Opens the library itself instead of using the fixture, as it looks at the entry and the factory
// without creating an instance.
TEST (ClapEntry, FactoryListsOneEffectWithThePluginsIdentity)
{
    const auto library = openTestedClap();
    ASSERT_NE (library, nullptr);
    EXPECT_TRUE (clap_version_is_compatible (library->entry().clap_version));
    ASSERT_NE (library->factory(), nullptr);
    // A factory identifier the entry does not know must give null, not the plug-in factory.
    EXPECT_EQ (library->entry().get_factory ("clap.no-such-factory"), nullptr);

    const auto descriptors = library->descriptors();
    ASSERT_EQ (descriptors.size(), 1u);
    const auto& descriptor = *descriptors[0];
    EXPECT_STREQ (descriptor.id, pluginId);
    EXPECT_STREQ (descriptor.name, "Sumfloor");
    EXPECT_STREQ (descriptor.vendor, "Quintmere");
    EXPECT_STREQ (descriptor.version, SUMFLOOR_VERSION);

    std::vector<std::string> features;
    // The list has no count: it ends at a null pointer. The first check covers a descriptor
    // without a list, which then compares as empty and fails below.
    for (auto feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    // Comparing whole vectors fixes the order and the number of the features as well as their
    // names.
    EXPECT_EQ (features, (std::vector<std::string> { "audio-effect", "stereo", "mixing" }));
}

TEST_F (ClapHost, RefusesAnotherIdAndAnIncompatibleHost)
{
    ASSERT_NE (library, nullptr);
    const auto* factory = library->factory();
    // Shows first that the factory and the identifier work, so that the nulls below come from the
    // host's version and from the other identifier.
    const Instance valid (*library, pluginId);
    ASSERT_NE (valid.plugin, nullptr);

    // A bare host, made without Instance because Instance fills in its own. Version 0.9.0 lies
    // below 1.0.0, the first that CLAP's own compatibility check accepts.
    clap_host host {};
    host.clap_version = { 0, 9, 0 };
    host.get_extension = [] (const clap_host*, const char*) -> const void* { return nullptr; };
    EXPECT_EQ (factory->create_plugin (factory, &host, pluginId), nullptr);

    // The constructor does not report the refusal by an exception; it leaves the plugin pointer
    // null.
    const Instance other (*library, "com.quintmere.other");
    EXPECT_EQ (other.plugin, nullptr);
}

TEST_F (ClapHost, OffersOneStereoPortEachWayAndNoLatencyOrTail)
{
    const auto instance = create();
    const auto* ports = instance->extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (ports, nullptr);

    for (const bool isInput : { true, false })
    {
        SCOPED_TRACE (isInput ? "input" : "output");
        ASSERT_EQ (ports->count (instance->plugin, isInput), 1u);
        clap_audio_port_info info {};
        ASSERT_TRUE (ports->get (instance->plugin, 0, isInput, &info));
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, (uint32_t) CLAP_AUDIO_PORT_IS_MAIN);
        // This field names the port of the other direction that may share this one's buffers. A
        // port can name its own identifier here because identifiers need to be unique only within
        // a direction.
        EXPECT_EQ (info.in_place_pair, info.id);
        // With a count of 1, index 1 is the first outside the range and must be refused, not
        // answered with the first port again.
        EXPECT_FALSE (ports->get (instance->plugin, 1, isInput, &info));
    }

    const auto* latency = instance->extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    const auto* tail = instance->extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    const auto* render = instance->extension<clap_plugin_render> (CLAP_EXT_RENDER);
    ASSERT_TRUE (latency != nullptr && tail != nullptr && render != nullptr);
    // Latency and tail are read after activation, when the sample rate and the largest block are
    // known to the plug-in.
    ASSERT_TRUE (instance->activate (sampleRate, blockLength));
    EXPECT_EQ (latency->get (instance->plugin), 0u);
    EXPECT_EQ (tail->get (instance->plugin), 0u);
    // Having no hard realtime requirement goes with accepting the offline mode below. The mode is
    // then set back to realtime to show that the switch works both ways.
    EXPECT_FALSE (render->has_hard_realtime_requirement (instance->plugin));
    EXPECT_TRUE (render->set (instance->plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (instance->plugin, CLAP_RENDER_REALTIME));
    // With void as the type the helper's cast changes nothing, so this checks the bare pointer: an
    // unknown extension must give null.
    EXPECT_EQ (instance->extension<void> ("clap.no-such-extension"), nullptr);
}

TEST_F (ClapHost, ListsTheFourParametersWithoutABypass)
{
    const auto instance = create();
    const auto* params = instance->extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    ASSERT_EQ (params->count (instance->plugin), std::size (expectedParameters));

    for (uint32_t index = 0; index < std::size (expectedParameters); ++index)
    {
        const auto& expected = expectedParameters[index];
        SCOPED_TRACE (expected.name);
        clap_param_info info {};
        ASSERT_TRUE (params->get_info (instance->plugin, index, &info));
        EXPECT_EQ (info.id, expected.id);
        EXPECT_STREQ (info.name, expected.name);
        EXPECT_STREQ (info.module, "");
        EXPECT_EQ (info.min_value, expected.minimum);
        EXPECT_EQ (info.max_value, expected.maximum);
        EXPECT_EQ (info.default_value, expected.defaultValue);
        // The left side is an optional, and an empty one never equals a number, so a parameter
        // without a value fails here too.
        EXPECT_EQ (instance->value (expected.id), expected.defaultValue);
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
        // One mask for three flags: the result is 0 only if none of them is set.
        EXPECT_EQ (info.flags & (CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_READONLY | CLAP_PARAM_IS_HIDDEN), 0u);
    }

    clap_param_info info {};
    // The count is one past the last valid index, so this call must fail.
    EXPECT_FALSE (params->get_info (instance->plugin, (uint32_t) std::size (expectedParameters), &info));
    EXPECT_FALSE (instance->value (1652125811).has_value()) << "the VST3 wrapper's bypass number";
}

// Texts that a user types, to each parameter: the VST3 reads each to a value and
// shows that value's text; the CLAP plug-in must do the same.
struct TypedTexts
{
    const char* name;
    clap_id id;
    std::vector<const char*> texts;
};

// Besides plain values the lists hold texts outside the range (600 Hz above 500, -3 below 20, a
// width of 250 above 200), texts that are no number, and an empty one. No expected result is
// written down: the VST3's answer is the reference.
const TypedTexts typedTexts[] = {
    { "Sumfloor", freqId, { "20", "119.6", "120.5", "121.5", "250 Hz", "500", "600 Hz", "abc", "-3" } },
    { "Slope", slopeId, { "12 dB/oct", "24 dB/oct", "48 dB/oct", "1", "x" } },
    { "Width above", widthId, { "0", "100.24", "150 %", "200", "250", "" } },
    { "Listen to removed", listenId, { "On", "Off", "1", "0", "yes" } },
};

TEST_F (ClapHost, ValueTextsAndTypedTextsAreTheVst3s)
{
    const auto instance = create();
    const auto* params = instance->extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    ASSERT_NE (params, nullptr);
    const auto vst3 = sumfloor::host::createHostedInstance();
    ASSERT_NE (vst3, nullptr);

    for (const auto& typed : typedTexts)
    {
        // The VST3's parameter is found by its shown name, not by its position. The lambda returns
        // null when there is none, and the ASSERT after it ends the test before the pointer is
        // used.
        auto* parameter = [&]() -> juce::AudioProcessorParameter*
        {
            for (auto* candidate : vst3->getParameters())
                if (candidate->getName (100) == typed.name)
                    return candidate;

            return nullptr;
        }();
        ASSERT_NE (parameter, nullptr) << typed.name;

        for (const auto* text : typed.texts)
        {
            SCOPED_TRACE (std::string (typed.name) + ": " + text);
            double plain = 0.0;
            // The conversion must succeed for texts such as "abc" as well, since the VST3 also
            // turns those into some value.
            ASSERT_TRUE (params->text_to_value (instance->plugin, typed.id, text, &plain));
            // JUCE's parameter works with normalised values from 0 to 1 and CLAP with plain ones,
            // so the two numbers cannot be compared directly. The texts made from them can.
            const auto vst3Text = parameter->getText (parameter->getValueForText (text), 128);
            EXPECT_EQ (instance->text (typed.id, plain), vst3Text.toStdString());
        }
    }

    // As much of the text as the host's room holds, ended.
    char shortText[5] { 'x', 'x', 'x', 'x', 'x' };
    // Five bytes hold four characters and the terminating zero, so the text is cut after "120 ".
    // The buffer starts full of x, so a missing zero would show in the comparison.
    ASSERT_TRUE (params->value_to_text (instance->plugin, freqId, 120.0, shortText, sizeof (shortText)));
    EXPECT_STREQ (shortText, "120 ");
    // An identifier that belongs to no parameter must give false instead of some text.
    EXPECT_FALSE (params->value_to_text (instance->plugin, 12345, 1.0, shortText, sizeof (shortText)));
}

TEST_F (ClapHost, AudioEqualsTheRenderersAtEachSetting)
{
    // Half a second of silence, then one second of signal at 48000 Hz. The comparisons start at
    // sample 24000, after the silence.
    constexpr int silence = 24000, signal = 48000;
    // The renderer reads its input from a file, so the signal is written out once for all
    // settings. JUCE deletes the file when this object goes, hence its place outside the loops.
    const juce::TemporaryFile input (".wav");
    const auto audio = testSignal (sampleRate, silence, signal);
    ASSERT_TRUE (sumfloor::lv2::writeWav (input.getFile(), audio, sampleRate));

    for (const auto& settings : comparedSettings)
    {
        for (const bool inPlace : { false, true })
        {
            SCOPED_TRACE (std::string (settings.name) + (inPlace ? ", in place" : ""));
            // A new instance for each case, so that neither filter history nor parameter values
            // come over from the case before.
            const auto instance = activated();
            // The renderer gets the same block length as the run below, so both sides cut the
            // audio at the same samples.
            const auto expected = sumfloor::lv2::renderWithTheRenderer (input.getFile(), settings, (int) blockLength);
            ASSERT_TRUE (expected.has_value());
            const auto run = instance->process (audio, blockLength, eventsFor (settings), inPlace);
            EXPECT_TRUE (run.processed);

            // The glide from the defaults to the settings ends within the silence.
            EXPECT_EQ (differingSamples (run.audio, *expected, silence), 0);
            // Guards the equality above: if both sides passed the audio through untouched, they
            // would agree as well. More than 24000 samples have to differ from the input.
            EXPECT_GT (differingSamples (run.audio, audio, silence), signal / 2) << "the plug-in left the audio as it was";
        }
    }
}

// Where a width change lands inside a block: the output changes from its sample
// on, and the samples before it are those of a run without the change.
TEST_F (ClapHost, AParameterEventChangesTheOutputFromItsSampleOn)
{
    const auto audio = testSignal (sampleRate, 0, 8 * (int) blockLength);
    // The reference run has no events and so stays at the default width of 100. The instance is a
    // temporary that goes at the end of this statement; the audio outlives it.
    const auto unchanged = activated()->process (audio, blockLength).audio;

    // The first and second samples, one in the middle and the last of the block: the places where
    // an error of one sample in splitting a block would show.
    for (const uint32_t offset : { 0u, 1u, 300u, blockLength - 1 })
    {
        SCOPED_TRACE (offset);
        constexpr uint32_t block = 3;
        const auto changed = activated()->process (audio, blockLength, { { block, offset, widthId, 0.0 } });
        EXPECT_TRUE (changed.processed);

        // The event's position in the whole run: block 3 with offset 300 gives 3 * 512 + 300 =
        // 1836. Samples 0 to 1835 must then be untouched.
        const auto at = (int) (block * blockLength + offset);
        juce::AudioBuffer<float> before (2, at), beforeUnchanged (2, at);
        for (int channel = 0; channel < 2; ++channel)
        {
            before.copyFrom (channel, 0, changed.audio, channel, 0, at);
            beforeUnchanged.copyFrom (channel, 0, unchanged, channel, 0, at);
        }

        EXPECT_EQ (differingSamples (before, beforeUnchanged, 0), 0);
        // The sample of the event itself must already differ, so a change that took effect one
        // sample late, or at the next block, would fail.
        EXPECT_NE (changed.audio.getSample (0, at), unchanged.getSample (0, at));
    }
}

TEST_F (ClapHost, EventsOfOtherKindsOrParametersChangeNothing)
{
    const auto audio = testSignal (sampleRate, 0, 4 * (int) blockLength);
    const auto unchanged = activated()->process (audio, blockLength).audio;
    const auto instance = activated();
    // Three events to ignore: an identifier that does not exist, a NaN for a real parameter, and
    // one that has both an unknown identifier and an offset of 5000, far outside its block of 512.
    const auto run = instance->process (audio, blockLength,
                                        { { 1, 10, 12345, 0.0 }, { 1, 20, widthId, std::nan ("") },
                                          { 2, 5000, 1652125811, 1.0 } });
    // An event that is ignored must not turn the status of the process call into an error.
    EXPECT_TRUE (run.processed);
    EXPECT_EQ (differingSamples (run.audio, unchanged, 0), 0);
    // Still the default: the NaN did not reach the stored value, where it would outlast the run.
    EXPECT_EQ (instance->value (widthId), 100.0);
}

// Blocks of other shapes than one stereo 32-bit port each way are refused.
TEST_F (ClapHost, RefusesBlocksOfOtherShapes)
{
    const auto instance = activated();
    float left[blockLength] {}, right[blockLength] {};
    float* stereo[2] = { left, right };
    // Both channel pointers are null, so the plug-in has to refuse on the shape of the buffer
    // before it touches a sample.
    double* wide[2] = {};
    // The smallest valid event lists: the input has a size of 0, and the output accepts what it is
    // given and drops it. A process call needs both even when there are no events.
    const clap_input_events noEvents { nullptr, [] (const clap_input_events*) -> uint32_t { return 0; },
                                       [] (const clap_input_events*, uint32_t) -> const clap_event_header* { return nullptr; } };
    const clap_output_events noOutput { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };

    const struct
    {
        const char* name;
        clap_audio_buffer input;
        uint32_t inputs;
    } shapes[] = {
        { "mono", { stereo, nullptr, 1, 0, 0 }, 1 },
        { "no input port", { stereo, nullptr, 2, 0, 0 }, 0 },
        { "64-bit samples", { nullptr, wide, 2, 0, 0 }, 1 },
    };

    for (const auto& shape : shapes)
    {
        SCOPED_TRACE (shape.name);
        // The output is a proper stereo port in each case, so it is the input that makes the
        // plug-in refuse.
        clap_audio_buffer output { stereo, nullptr, 2, 0, 0 };
        clap_process process {};
        process.frames_count = blockLength;
        process.audio_inputs = &shape.input;
        process.audio_inputs_count = shape.inputs;
        process.audio_outputs = &output;
        process.audio_outputs_count = 1;
        process.in_events = &noEvents;
        process.out_events = &noOutput;

        // Starts as a status other than the expected one, so that the check cannot pass on a value
        // the call did not set.
        clap_process_status status = CLAP_PROCESS_CONTINUE;
        // Calls the plug-in directly, because Instance::process takes audio and no port layout. It
        // runs on a thread of its own, as CLAP wants process off the main thread, and the join
        // makes the status readable here.
        std::thread audio ([&] { status = instance->plugin->process (instance->plugin, &process); });
        audio.join();
        EXPECT_EQ (status, CLAP_PROCESS_ERROR);
    }
}

// The instance is never activated, so flush is the one way for these events to reach the
// parameters. Block and offset are 0, as there is no audio to place them in.
TEST_F (ClapHost, FlushSetsParametersWhenNotProcessing)
{
    const auto instance = create();
    instance->flush ({ { 0, 0, freqId, 250.0 }, { 0, 0, slopeId, 2.0 }, { 0, 0, widthId, 150.4 }, { 0, 0, listenId, 1.0 } });
    const auto values = valuesOf (*instance);
    // The frequency is compared with a small tolerance, the stepped and snapped parameters
    // exactly.
    EXPECT_NEAR (values.at (freqId), 250.0, 1.0e-3);
    EXPECT_EQ (values.at (slopeId), 2.0);
    EXPECT_EQ (values.at (widthId), 150.0) << "the width snaps to whole percentages";
    EXPECT_EQ (values.at (listenId), 1.0);
}

// Changes the host did not send (here a restored state's) go to the host as
// events of the next block; the host's own events are not sent back.
TEST_F (ClapHost, SendsTheHostTheChangesItDidNotMake)
{
    const auto source = create();
    // Only the width and the listen switch leave their defaults. The saved state holds the
    // frequency and the slope too, but loading them changes nothing in a new instance.
    source->flush ({ { 0, 0, widthId, 42.0 }, { 0, 0, listenId, 1.0 } });
    const auto saved = source->save();
    ASSERT_TRUE (saved.has_value());

    const auto instance = activated();
    ASSERT_TRUE (instance->load (*saved));
    const auto audio = testSignal (sampleRate, 0, 2 * (int) blockLength);
    // The host's own change of frequency shares the block with the restored values, so the test
    // can tell the two sources apart.
    const auto run = instance->process (audio, blockLength, { { 0, 10, freqId, 300.0 } });

    // Gesture events are skipped, and a later value for the same parameter replaces an earlier
    // one.
    std::map<clap_id, double> sent;
    for (const auto& event : run.sent)
        if (event.type == CLAP_EVENT_PARAM_VALUE)
            sent[event.id] = event.value;

    // The equality also excludes extra entries: neither the frequency the host sent nor the
    // unchanged slope may appear.
    EXPECT_EQ (sent, (std::map<clap_id, double> { { widthId, 42.0 }, { listenId, 1.0 } }));
    EXPECT_TRUE (instance->process (audio, blockLength).sent.empty()) << "each change is sent once";
}

// The host's values reach the parameters on the audio thread without a lock,
// in a run and in a flush while processing; their listeners hear of them on the
// main thread, in the callback the plug-in asks for, and none of them is sent
// back to the host.
TEST_F (ClapHost, NoAllocationOrLockOnTheAudioThreadAndCallbacksOnTheirThreads)
{
    const auto instance = activated();
    const auto audio = testSignal (sampleRate, 0, 16 * (int) blockLength);
    std::vector<ParameterEvent> events;
    // Even blocks set the width and odd ones the frequency, to 60 plus the block's number. The
    // last of each are block 14 with 74 and block 15 with 75, the values expected below. The
    // offsets move by 37 a block and wrap: block 14 gives 518 % 512 = 6.
    for (uint32_t block = 0; block < 16; ++block)
        events.push_back ({ block, (block * 37) % blockLength, block % 2 == 0 ? widthId : freqId, 60.0 + block });

    // The second round uses the same instance, so the reset meets a plug-in that has already
    // processed.
    for (const bool resetFirst : { false, true })
    {
        SCOPED_TRACE (resetFirst ? "after a reset" : "");
        const auto requestsBefore = instance->callbackRequests();
        const auto run = instance->process (audio, blockLength, events, false, resetFirst);
        EXPECT_TRUE (run.processed);
        expectNoAllocationOrLock (run);
        EXPECT_TRUE (run.sent.empty());
        EXPECT_GT (instance->callbackRequests(), requestsBefore);

        // One pass makes the callback the run asked for, so the listeners have heard of the values
        // before the empty flush looks for anything sent back. Without it, an echo caused by a
        // listener would go unnoticed.
        instance->runEventLoop (0);
        EXPECT_TRUE (instance->flush ({}).empty()) << "the host's values are not sent back";
        EXPECT_EQ (instance->value (widthId), 74.0);
        EXPECT_EQ (instance->value (freqId), 75.0);
    }

    const auto requestsBefore = instance->callbackRequests();
    const auto flushed = instance->flushWhileProcessing ({ { 0, 0, widthId, 33.0 } });
    EXPECT_TRUE (flushed.processed);
    expectNoAllocationOrLock (flushed);
    EXPECT_TRUE (flushed.sent.empty());
    EXPECT_GT (instance->callbackRequests(), requestsBefore);
    // Read before the event loop has run again: the value must be visible at once, not only after
    // the requested callback.
    EXPECT_EQ (instance->value (widthId), 33.0);

    EXPECT_EQ (instance->threadViolations(), 0);
}

TEST_F (ClapHost, StateSavesTheVst3sBytesAndRestoresInAnotherInstance)
{
    const auto instance = create();
    const auto defaults = instance->save();
    ASSERT_TRUE (defaults.has_value());

    const auto vst3 = sumfloor::host::createHostedInstance();
    ASSERT_NE (vst3, nullptr);
    juce::MemoryBlock vst3State;
    vst3->getStateInformation (vst3State);
    const auto vst3Blob = sumfloor::host::componentChunk (vst3State);
    // The chunk may be longer, but not shorter, than the CLAP state. Stopping here otherwise keeps
    // the comparison below from reading past its end.
    ASSERT_GE (vst3Blob.getSize(), defaults->size());
    EXPECT_EQ (std::memcmp (vst3Blob.getData(), defaults->data(), defaults->size()), 0)
        << "the VST3's chunk starts with the processor's blob";
    // The layout is four bytes of magic, four of length in little-endian order, the text and a
    // closing zero: 4 + 4 + 1 = 9 bytes around the text. A text of 100 bytes makes a state of 109.
    EXPECT_EQ (defaults->size(), 9 + (size_t) juce::ByteOrder::littleEndianInt (defaults->data() + 4));

    // All four parameters leave their defaults, so one that is missing from the state would show
    // up as a default in the restored instance.
    instance->flush ({ { 0, 0, freqId, 40.0 }, { 0, 0, slopeId, 0.0 }, { 0, 0, widthId, 0.0 }, { 0, 0, listenId, 1.0 } });
    // Read back from the plug-in instead of repeating the numbers above, so that rounding in the
    // frequency does not disturb the exact comparison.
    const auto chosen = valuesOf (*instance);
    const auto saved = instance->save();
    ASSERT_TRUE (saved.has_value());

    // Small pieces make the stream return less than was asked for. With 7 the first read ends
    // inside the length field, which takes bytes 4 to 7, so a load that trusted a single read
    // would fail.
    for (const size_t piece : { (size_t) 1, (size_t) 7, (size_t) 4096 })
    {
        SCOPED_TRACE (piece);
        const auto restored = create();
        // Taken after the creation, so that a rescan made while the plug-in was initialised does
        // not count as one made by the load.
        const auto rescansBefore = restored->rescans();
        EXPECT_TRUE (restored->load (*saved, piece));
        EXPECT_EQ (valuesOf (*restored), chosen);
        EXPECT_GT (restored->rescans(), rescansBefore) << "the host is told that the values changed";
    }
}

// A save or a load right after a run, before the host made the callback that
// the plug-in asked for, sees the values of the run's events: the save writes
// them, and a load of the earlier state brings the earlier values back.
TEST_F (ClapHost, StateCallsBeforeTheCallbackSeeTheRunsValues)
{
    const Settings settings { "run", 250.0f, 48, 150.0f, true };
    // A second instance gets the same settings by flush, outside any run. Its state is the
    // reference for the save further down.
    const auto flushed = create();
    flushed->flush (eventsFor (settings));
    const auto expected = flushed->save();
    ASSERT_TRUE (expected.has_value());

    const auto instance = activated();
    const auto before = instance->save();
    ASSERT_TRUE (before.has_value());
    const auto defaults = valuesOf (*instance);
    const auto audio = testSignal (sampleRate, 0, 2 * (int) blockLength);

    // The events land at sample 512 + 3 = 515 of 1024. The event loop is deliberately not run
    // afterwards, so the callback is still outstanding when the load begins.
    instance->process (audio, blockLength, eventsFor (settings, 1, 3));
    ASSERT_TRUE (instance->load (*before));
    // If the run's values were handed over only after the load, they would overwrite the restored
    // ones and show here.
    EXPECT_EQ (valuesOf (*instance), defaults) << "the load brings the earlier values back";

    instance->process (audio, blockLength, eventsFor (settings, 1, 3));
    // Compares the bytes of the whole state, not just the values in it.
    EXPECT_EQ (instance->save(), expected) << "the save holds the run's values";
    EXPECT_EQ (instance->threadViolations(), 0);
}

// The state the CLAP plug-in saves at chosen values, with those values.
std::pair<std::vector<char>, std::map<juce::String, double>> chosenState (Instance& instance)
{
    // None of the four settings is a default, so a plug-in that ignored the state it was given
    // could not match by chance.
    instance.flush (eventsFor ({ "chosen", 250.0f, 48, 150.0f, true }));
    const auto saved = instance.save();
    EXPECT_TRUE (saved.has_value());
    // The values are parsed from the saved bytes, not asked of the plug-in, so they show what
    // another format will find in the state. A failed save gives an empty map.
    const auto values = saved ? sumfloor::host::parameterValuesIn (asBlock (*saved)) : std::map<juce::String, double> {};
    EXPECT_EQ (values.size(), 4u);
    // The count is checked first because at() throws for a missing key; 0.0 then fails the
    // comparison in the normal way.
    EXPECT_NEAR (values.count ("freq") == 1 ? values.at ("freq") : 0.0, 250.0, 1.0e-3);
    return { saved.value_or (std::vector<char> {}), values };
}

TEST_F (ClapHost, StateCrossesToAndFromTheVst3)
{
    const auto [saved, clapValues] = chosenState (*create());
    // chosenState can only record a failure, not end the test, so the number of values is checked
    // again before they serve as a reference.
    ASSERT_EQ (clapValues.size(), 4u);

    const auto vst3 = sumfloor::host::createHostedInstance();
    ASSERT_NE (vst3, nullptr);
    // The VST3 host expects its own state format, so the CLAP bytes are wrapped in it before they
    // are handed over.
    const auto toVst3 = sumfloor::host::hostStateCarrying (asBlock (saved));
    vst3->setStateInformation (toVst3.getData(), (int) toVst3.getSize());
    EXPECT_EQ (sumfloor::host::pluginParameterValues (*vst3), clapValues);

    // The VST3's whole component chunk, with the wrapper's data after the blob.
    const auto fromVst3 = create();
    // Normalised values from 0 to 1, as JUCE's setter takes them.
    const float other[] = { 0.8125f, 0.0f, 0.275f, 0.0f };
    for (int i = 0; i < 4; ++i)
        vst3->getParameters()[i]->setValueNotifyingHost (other[i]);

    juce::MemoryBlock vst3State;
    vst3->getStateInformation (vst3State);
    EXPECT_TRUE (fromVst3->load (asBytes (sumfloor::host::componentChunk (vst3State))));
    const auto vst3Values = sumfloor::host::pluginParameterValues (*vst3);
    // Makes sure that the VST3 really moved away from the values it took from the CLAP state;
    // otherwise the second direction would prove little.
    ASSERT_NE (vst3Values, clapValues);
    EXPECT_EQ (sumfloor::host::parameterValuesIn (asBlock (*fromVst3->save())), vst3Values);
}

#if SUMFLOOR_CLAP_TESTS_LV2
TEST_F (ClapHost, StateCrossesToAndFromTheLv2)
{
    const auto [saved, clapValues] = chosenState (*create());
    ASSERT_EQ (clapValues.size(), 4u);

    const auto lv2 = sumfloor::lv2::createHostedInstance (sampleRate, (int) blockLength);
    ASSERT_NE (lv2, nullptr);
    // The LV2's own state is fetched first because the CLAP bytes are put into a copy of it. The
    // same block is then filled again after the restore, and that second content is what gets
    // checked and passed on.
    juce::MemoryBlock lv2State;
    lv2->getStateInformation (lv2State);
    const auto toLv2 = sumfloor::lv2::hostStateCarrying (lv2State, asBlock (saved));
    lv2->setStateInformation (toLv2.getData(), (int) toLv2.getSize());
    lv2->getStateInformation (lv2State);
    EXPECT_EQ (sumfloor::host::parameterValuesIn (sumfloor::lv2::processorBlob (lv2State)), clapValues);

    const auto fromLv2 = create();
    EXPECT_TRUE (fromLv2->load (asBytes (sumfloor::lv2::processorBlob (lv2State))));
    // The values have now gone from CLAP to LV2 and back into a new CLAP instance, and must equal
    // those at the start.
    EXPECT_EQ (sumfloor::host::parameterValuesIn (asBlock (*fromLv2->save())), clapValues);
}
#endif

// The host's main thread may save and load the state, and read values and texts,
// while its audio thread processes: the audio thread still allocates nothing, and
// every state saved meanwhile is one of the two loaded.
TEST_F (ClapHost, StateCallsWhileProcessing)
{
    const auto instance = activated();
    const auto defaults = instance->save();
    instance->flush ({ { 0, 0, widthId, 42.0 } });
    const auto changed = instance->save();
    // Checked before the thread starts: an ASSERT that returned while the thread was still
    // joinable would end the whole program. For the same reason the loop below uses EXPECT.
    ASSERT_TRUE (defaults && changed);

    // The audio thread processes until the main thread has made all its calls,
    // which begin once the audio thread has started.
    const auto audio = testSignal (sampleRate, 0, 40 * (int) blockLength);
    std::atomic<bool> started { false }, stop { false };
    // Plain variables are enough for these two: the other thread alone writes them, and the main
    // thread reads them after the join.
    bool processed = true;
    long allocations = 0;
    std::thread host ([&]
    {
        started = true;

        // The flag is looked at between runs of 40 blocks, so the current run is finished after
        // stop is set. Instance::process starts an audio thread for each run; this thread just
        // keeps the runs coming.
        while (! stop.load())
        {
            const auto run = instance->process (audio, blockLength);
            processed = processed && run.processed;
            allocations += run.counts.allocations;
        }
    });

    while (! started.load())
        std::this_thread::yield();

    // Even rounds load the defaults, odd ones the width of 42, so the state keeps changing under
    // the running audio.
    for (int round = 0; round < 200; ++round)
    {
        EXPECT_TRUE (instance->load (round % 2 == 0 ? *defaults : *changed));
        const auto saved = instance->save();
        // Whole states are compared, so one that mixed the values of two loads, or was half
        // written, would match neither.
        EXPECT_TRUE (saved.has_value() && (*saved == *defaults || *saved == *changed));
        EXPECT_TRUE (instance->text (widthId, 50.0).has_value());
    }

    // The order matters: stop ends the loop, the join waits for the last run, and only then are
    // the results read.
    stop = true;
    host.join();
    EXPECT_TRUE (processed);
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (instance->threadViolations(), 0);
}

// States that are not the processor's: each leaves every value as it was.
std::vector<char> blobWith (const char* magic, uint32_t length, const std::string& text)
{
    std::vector<char> bytes (magic, magic + 4);
    // Lowest byte first: a length of 300, or 0x12C, becomes 2C 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back ((char) ((length >> shift) & 0xff));

    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.push_back (0);
    return bytes;
}

TEST_F (ClapHost, ABadStateChangesNothing)
{
    // Well-formed, with a width of 3 under a root that is not the processor's. If it were taken
    // over, the width would change from 42 to 3.
    const std::string otherRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Other><PARAM id=\"width\" value=\"3\"/></Other>";
    const std::string broken = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sumfloor><PARAM id=\"width\" value=";
    const struct
    {
        const char* name;
        std::vector<char> bytes;
        // What load is expected to return, which is not whether the values changed. Only the empty
        // state is reported as a failure; the others are read, reported as loaded and leave the
        // values alone.
        bool loads;
    } bad[] = {
        { "empty", {}, false },
        { "8 bytes", { 'V', 'C', '2', '!', 1, 0, 0, 0 }, true },
        { "another magic", blobWith ("VC3!", (uint32_t) otherRoot.size(), otherRoot), true },
        { "a length of 0", blobWith ("VC2!", 0, otherRoot), true },
        { "a length of 2^31", blobWith ("VC2!", 0x80000000u, otherRoot), true },
        { "XML that is not whole", blobWith ("VC2!", (uint32_t) broken.size(), broken), true },
        { "another root", blobWith ("VC2!", (uint32_t) otherRoot.size(), otherRoot), true },
    };

    for (const auto& state : bad)
    {
        SCOPED_TRACE (state.name);
        const auto instance = create();
        // 42 is not the default of 100, so a load that fell back to the defaults would be noticed
        // as well.
        instance->flush ({ { 0, 0, widthId, 42.0 } });
        const auto before = valuesOf (*instance);
        EXPECT_EQ (instance->load (state.bytes), state.loads);
        EXPECT_EQ (valuesOf (*instance), before);
    }

    const auto instance = create();
    const auto saved = instance->save();
    instance->flush ({ { 0, 0, widthId, 42.0 } });
    // Pieces of 4 bytes with a failure after 8: the magic and the length arrive, then the reads
    // fail. The load must return false and keep the 42 instead of going to the saved default.
    EXPECT_FALSE (instance->load (*saved, 4, 8)) << "a stream that fails part way";
    EXPECT_EQ (instance->value (widthId), 42.0);
}

// The harness is not tuned to Sumfloor: a reverb that Debian 13 ships as CLAP
// loads, processes and round-trips its state through it too.
TEST (ClapControl, AThirdPartyPluginLoadsProcessesAndRestoresItsState)
{
    // The path is a build setting and may be empty, which is tested before a juce::File is made
    // from it. Without the plug-in the test is skipped, not failed.
    if (std::strlen (SUMFLOOR_CLAP_CONTROL) == 0 || ! juce::File (SUMFLOOR_CLAP_CONTROL).existsAsFile())
        GTEST_SKIP() << "dragonfly-reverb-clap (Debian 13) is not installed: " << SUMFLOOR_CLAP_CONTROL_REASON;

    std::string error;
    const auto library = Library::open (SUMFLOOR_CLAP_CONTROL, error);
    ASSERT_NE (library, nullptr) << error;
    const auto descriptors = library->descriptors();
    ASSERT_FALSE (descriptors.empty());

    // Declared after the library, so it is destroyed before the code it runs is unloaded.
    Instance instance (*library, descriptors[0]->id);
    ASSERT_NE (instance.plugin, nullptr);
    ASSERT_TRUE (instance.activate (sampleRate, blockLength));
    // 24000 is not a multiple of 512: 46 blocks leave 448 samples over.
    const auto audio = testSignal (sampleRate, 0, 24000);
    const auto run = instance.process (audio, blockLength);
    EXPECT_TRUE (run.processed);
    // Nothing is known of how this plug-in should sound, so a single changed sample is enough.
    EXPECT_GT (differingSamples (run.audio, audio, 0), 0);
    EXPECT_EQ (instance.threadViolations(), 0);

    const auto saved = instance.save();
    ASSERT_TRUE (saved.has_value());
    // A second instance of the same plug-in while the first still exists, so the state has to
    // travel in the bytes. It is loaded without being activated.
    Instance restored (*library, descriptors[0]->id);
    ASSERT_NE (restored.plugin, nullptr);
    EXPECT_TRUE (restored.load (*saved));
    EXPECT_EQ (restored.save(), saved);
}

} // namespace
