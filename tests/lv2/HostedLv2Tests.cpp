// The built Sumfloor.lv2 as a host meets it through JUCE's LV2 hosting layer:
// what its scan lists, the parameters, buses and latency it offers, the audio
// that comes back at the settings a user picks (equal to the renderer's sample
// for sample), and the state it saves, which restores in another LV2 instance
// and in the VST3, and the other way round.

#include "../host/HostedChecks.h"
#include "../host/HostedPlugin.h"
#include "../host/ProcessorBlob.h"
#include "Lv2Host.h"
#include "RenderedAudio.h"

#include <gtest/gtest.h>

namespace
{
using namespace sumfloor::lv2;
using sumfloor::host::parameterValuesIn;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// The description's ranges, as the host maps its normalised values onto them.
struct Declared
{
    const char* name;
    float minimum, maximum;
};

constexpr Declared freq { "Sumfloor", 20.0f, 500.0f }, slope { "Slope", 0.0f, 2.0f },
                   width { "Width above", 0.0f, 200.0f }, listen { "Listen to removed", 0.0f, 1.0f };

int slopeIndex (int decibelsPerOctave)
{
    return decibelsPerOctave == 12 ? 0 : decibelsPerOctave == 24 ? 1 : 2;
}

void setPlain (juce::AudioPluginInstance& hosted, const Declared& declared, float plainValue)
{
    if (auto* parameter = parameterNamed (hosted, declared.name))
        setPlainValue (*parameter, declared.minimum, declared.maximum, plainValue);
}

void apply (juce::AudioPluginInstance& hosted, const Settings& settings)
{
    setPlain (hosted, freq, settings.freq);
    setPlain (hosted, slope, (float) slopeIndex (settings.slopeDb));
    setPlain (hosted, width, settings.width);
    setPlain (hosted, listen, settings.listen ? 1.0f : 0.0f);
}

// The audio through the hosted instance in blocks of the prepared size.
juce::AudioBuffer<float> process (juce::AudioPluginInstance& hosted, juce::AudioBuffer<float> audio)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, start, length);
        hosted.processBlock (block, midi);
    }

    return audio;
}

juce::MemoryBlock savedState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

struct HostedLv2 : ::testing::Test
{
    void SetUp() override
    {
        hosted = createHostedInstance (sampleRate, blockSize);
        ASSERT_NE (hosted, nullptr);
    }

    void prepare (juce::AudioPluginInstance& instance)
    {
        instance.setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance.prepareToPlay (sampleRate, blockSize);
    }

    std::unique_ptr<juce::AudioPluginInstance> hosted;
};

TEST (HostedLv2Scan, ListsOneStereoEffectWithThePluginsIdentity)
{
    const auto found = scanBundle();
    ASSERT_EQ (found.size(), 1);

    sumfloor::host::expectSumfloorEffect (*found[0], "LV2", 2, sumfloor::lv2::pluginUri);
}

TEST_F (HostedLv2, InstanceNamesItselfOffersNoMidiAndHasNoLatency)
{
    sumfloor::host::expectNamesItselfAndOffersNoMidi (*hosted);
    prepare (*hosted);
    EXPECT_EQ (hosted->getLatencySamples(), 0);
}

TEST_F (HostedLv2, AcceptsOnlyStereoInWithStereoOut)
{
    sumfloor::host::expectAcceptsOnlyStereoInWithStereoOut (*hosted);
}

// The host's texts are its own: the plain number for a float, the scale point's
// label for a choice, so the units of the crossover and the width do not show.
// The four follow the bypass in the order of their control ports.
TEST_F (HostedLv2, ListsTheBypassThenTheFourParametersInPortOrder)
{
    constexpr auto continuous = 0x7fffffff;

    struct Expected
    {
        const char* name;
        float defaultValue; // normalised over the declared range
        int numSteps;
        bool isBoolean;
        const char* texts[3]; // at normalised 0, 0.5 and 1
    };

    const Expected expected[] = {
        { "Bypass", 0.0f, 2, true, { "Off", "On", "On" } },
        { "Sumfloor", 100.0f / 480.0f, continuous, false, { "20", "260", "500" } },
        { "Slope", 0.5f, 3, false, { "12 dB/oct", "24 dB/oct", "48 dB/oct" } },
        { "Width above", 0.5f, continuous, false, { "0", "100", "200" } },
        { "Listen to removed", 0.0f, 2, true, { "Off", "On", "On" } },
    };

    const auto& parameters = hosted->getParameters();
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        const auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), expected[i].name);
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), expected[i].defaultValue);
        EXPECT_EQ (parameter->getNumSteps(), expected[i].numSteps);
        EXPECT_EQ (parameter->isBoolean(), expected[i].isBoolean);
        EXPECT_TRUE (parameter->isAutomatable());

        for (int t = 0; t < 3; ++t)
            EXPECT_EQ (parameter->getText ((float) t / 2.0f, 100), expected[i].texts[t]) << "at " << t / 2.0;
    }

    EXPECT_EQ (hosted->getBypassParameter(), parameters[0]);
}

TEST_F (HostedLv2, AudioEqualsTheRenderersAtEachSetting)
{
    constexpr int silence = 24000, signal = 48000;
    const juce::TemporaryFile input (".wav");
    const auto audio = testSignal (sampleRate, silence, signal);
    ASSERT_TRUE (writeWav (input.getFile(), audio, sampleRate));

    for (const auto& settings : comparedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto instance = createHostedInstance (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        prepare (*instance);
        apply (*instance, settings);

        const auto expected = renderWithTheRenderer (input.getFile(), settings);
        ASSERT_TRUE (expected.has_value());
        const auto actual = process (*instance, audio);

        // The glide from the defaults to the settings, which the host's restore
        // after preparation starts, ends within the silence.
        EXPECT_EQ (differingSamples (actual, *expected, silence), 0);
        EXPECT_GT (differingSamples (actual, audio, silence), signal / 2) << "the plug-in left the audio as it was";
    }
}

TEST_F (HostedLv2, HostedBypassPassesAudioThroughUnchanged)
{
    prepare (*hosted);
    hosted->getBypassParameter()->setValueNotifyingHost (1.0f);
    const auto audio = testSignal (sampleRate, 0, 8 * blockSize);
    EXPECT_EQ (differingSamples (process (*hosted, audio), audio, 0), 0);

    hosted->getBypassParameter()->setValueNotifyingHost (0.0f);
    EXPECT_GT (differingSamples (process (*hosted, audio), audio, 0), 4 * blockSize);
}

TEST (HostedLv2Audio, RecoversFromANonFiniteInputSample)
{
    sumfloor::host::expectRecoversFromNonFiniteInput ([] (int size)
    {
        auto instance = createHostedInstance (sampleRate, size);

        if (instance != nullptr)
        {
            instance->setRateAndBufferSizeDetails (sampleRate, size);
            instance->prepareToPlay (sampleRate, size);
        }

        return instance;
    });
}

// The host's parameter changes reach the plug-in with the next block.
void deliverChanges (juce::AudioPluginInstance& instance)
{
    process (instance, testSignal (sampleRate, blockSize, 0));
}

std::map<juce::String, double> lv2Values (juce::AudioPluginInstance& instance)
{
    return parameterValuesIn (processorBlob (savedState (instance)));
}

const std::map<juce::String, double> defaultValues { { "freq", 120.0 }, { "slope", 1.0 }, { "width", 100.0 }, { "listen", 0.0 } };

TEST_F (HostedLv2, StateRestoresInAnotherInstanceThatThenProcessesTheSameAudio)
{
    prepare (*hosted);
    EXPECT_EQ (lv2Values (*hosted), defaultValues);
    apply (*hosted, comparedSettings[1]);
    deliverChanges (*hosted);

    // The processor's own float round trips may move the crossover by a step.
    const auto saved = savedState (*hosted);
    const auto chosen = parameterValuesIn (processorBlob (saved));
    ASSERT_EQ (chosen.size(), 4u);
    EXPECT_NEAR (chosen.at ("freq"), 250.0, 1.0e-4);
    EXPECT_EQ (chosen.at ("slope"), 2.0);
    EXPECT_EQ (chosen.at ("width"), 150.0);

    const auto restored = createHostedInstance (sampleRate, blockSize);
    ASSERT_NE (restored, nullptr);
    prepare (*restored);
    ASSERT_EQ (lv2Values (*restored), defaultValues);
    restored->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (lv2Values (*restored), chosen);

    constexpr int silence = 24000;
    const auto audio = testSignal (sampleRate, silence, 24000);
    EXPECT_EQ (differingSamples (process (*restored, audio), process (*hosted, audio), silence), 0);
}

TEST_F (HostedLv2, StateSavedByTheVst3RestoresTheSameValuesInTheLv2)
{
    const auto vst3 = sumfloor::host::createHostedInstance();
    ASSERT_NE (vst3, nullptr);
    const float chosen[] = { 0.8125f, 0.0f, 0.275f, 1.0f }; // freq, slope, width, listen

    for (int i = 0; i < 4; ++i)
        vst3->getParameters()[i]->setValueNotifyingHost (chosen[i]);

    const auto vst3Values = sumfloor::host::pluginParameterValues (*vst3);
    ASSERT_TRUE (sumfloor::host::areLegal (vst3Values));
    ASSERT_NE (vst3Values, defaultValues);

    prepare (*hosted);
    const auto carrying = hostStateCarrying (savedState (*hosted), sumfloor::host::componentChunk (savedState (*vst3)));
    hosted->setStateInformation (carrying.getData(), (int) carrying.getSize());
    EXPECT_EQ (lv2Values (*hosted), vst3Values);
}

TEST_F (HostedLv2, StateSavedByTheLv2RestoresTheSameValuesInTheVst3)
{
    prepare (*hosted);
    apply (*hosted, { "chosen", 40.0f, 12, 0.0f, true });
    deliverChanges (*hosted);
    const auto blob = processorBlob (savedState (*hosted));
    const auto lv2 = parameterValuesIn (blob);
    ASSERT_EQ (lv2.size(), 4u);
    EXPECT_NEAR (lv2.at ("freq"), 40.0, 1.0e-4);
    EXPECT_EQ (lv2.at ("slope"), 0.0);
    EXPECT_EQ (lv2.at ("width"), 0.0);
    EXPECT_EQ (lv2.at ("listen"), 1.0);

    const auto vst3 = sumfloor::host::createHostedInstance();
    ASSERT_NE (vst3, nullptr);
    const auto carrying = sumfloor::host::hostStateCarrying (blob);
    vst3->setStateInformation (carrying.getData(), (int) carrying.getSize());
    EXPECT_EQ (sumfloor::host::pluginParameterValues (*vst3), lv2);
}

} // namespace
