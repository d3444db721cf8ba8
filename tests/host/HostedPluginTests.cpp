// The built bundle as a host meets it through JUCE's VST3 hosting layer: what its
// scan lists, the parameters and buses it offers, the state it saves and
// restores, and the audio that comes back, which must equal the processor's own
// output sample for sample.

#include "FrameworkFacts.h"
#include "HostedChecks.h"
#include "HostedPlugin.h"
#include "RenderScript.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using namespace sumfloor::host;

// Both differ from the 48000 Hz and 512 samples instances are created with, so a test that
// processes must prepare at these first. noiseBlock also takes its sine's pitch from this rate.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 256;

// The VST3 parameter number the wrapper derives from a string ID: the framework's
// string hash with the top bit cleared.
juce::String vst3NumberFor (const char* parameterID)
{
    // Unsigned arithmetic makes overflow wrap modulo 2^32, as the hash requires. For "freq" the
    // steps are 102, 3276, 101657 and 3151480; the top bit is clear already, so the result is
    // "3151480".
    std::uint32_t hash = 0;

    for (const auto* c = parameterID; *c != 0; ++c)
        hash = hash * 31u + (std::uint32_t) (unsigned char) *c;

    return juce::String (hash & 0x7fffffffu);
}

struct HostedPluginTest : ::testing::Test
{
    void SetUp() override
    {
        hosted = createHostedInstance();
        // A fatal failure here keeps the test body from running, so the tests can dereference
        // hosted without checking it. GoogleTest builds a new fixture for each test, so parameter
        // changes do not carry over.
        ASSERT_NE (hosted, nullptr);
    }

    void prepare()
    {
        // JUCE expects the rate and block size to be announced before prepareToPlay. Blocks
        // processed afterwards must not exceed blockSize.
        hosted->setRateAndBufferSizeDetails (sampleRate, blockSize);
        hosted->prepareToPlay (sampleRate, blockSize);
    }

    void process (juce::AudioBuffer<float>& buffer)
    {
        hosted->processBlock (buffer, midi);
    }

    // Sets a parameter the way host automation does, as a normalised value.
    void set (int parameterIndex, float normalisedValue)
    {
        hosted->getParameters()[parameterIndex]->setValueNotifyingHost (normalisedValue);
    }

    std::unique_ptr<juce::AudioPluginInstance> hosted;
    juce::MidiBuffer midi;
};

TEST (HostedPlugin, ScanListsOneStereoEffectWithTheBundlesIdentity)
{
    const auto found = scanBundle();
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.version, SUMFLOOR_VERSION);
    EXPECT_EQ (description.category, "Fx|Spatial");
    // The channel count a scan reports is looked up for the JUCE version in use, so building
    // against a version with no recorded facts fails here instead of comparing with a wrong
    // number.
    const auto* framework = sumfloor::host::frameworkFacts();
    ASSERT_NE (framework, nullptr) << "no expected facts for JUCE " SUMFLOOR_JUCE_VERSION;
    expectSumfloorEffect (description, "VST3", framework->scannedChannels, builtBundle().getFullPathName());
}

TEST_F (HostedPluginTest, InstanceNamesItselfAndOffersNoMidi)
{
    expectNamesItselfAndOffersNoMidi (*hosted);
    EXPECT_FALSE (hosted->supportsDoublePrecisionProcessing());
}

TEST_F (HostedPluginTest, ListsFourParametersThenTheWrappersBypass)
{
    struct Expected
    {
        const char* name;
        juce::String vst3Number;
    };

    // The order matters as much as the names: the tests below address parameters by their position
    // in this list, 0 for freq up to 4 for the bypass.
    const Expected expected[] = {
        { "Sumfloor", vst3NumberFor ("freq") },
        { "Slope", vst3NumberFor ("slope") },
        { "Width above", vst3NumberFor ("width") },
        { "Listen to removed", vst3NumberFor ("listen") },
        { "Bypass", "1652125811" }, // the characters "byps" as a 32-bit number
    };

    const auto& parameters = hosted->getParameters();
    // Must stop the test on a mismatch, because the loop runs over the host's list and would read
    // past the end of expected if the host had more parameters.
    ASSERT_EQ (parameters.size(), (int) std::size (expected));

    for (int i = 0; i < parameters.size(); ++i)
    {
        SCOPED_TRACE (expected[i].name);
        EXPECT_EQ (parameters[i]->getName (100), expected[i].name);
        const auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hostedParameter, nullptr);
        EXPECT_EQ (hostedParameter->getParameterID(), expected[i].vst3Number);
    }

    EXPECT_EQ (hosted->getBypassParameter(), parameters.getLast());
}

TEST_F (HostedPluginTest, AcceptsOnlyStereoInWithStereoOut)
{
    expectAcceptsOnlyStereoInWithStereoOut (*hosted);
}

TEST_F (HostedPluginTest, ReportsNoLatencyAndNoTail)
{
    // Asked after preparation, since that is where a plug-in may still set its latency.
    prepare();
    EXPECT_EQ (hosted->getLatencySamples(), 0);
    EXPECT_EQ (hosted->getTailLengthSeconds(), 0.0);
}

TEST_F (HostedPluginTest, StateSavedByTheHostRestoresEveryParameterInAnotherInstance)
{
    const auto defaults = hostParameterValues (*hosted);
    const auto pluginDefaults = pluginParameterValues (*hosted);
    ASSERT_EQ (pluginDefaults.size(), 4u);

    // Width runs from 0 to 200, so 0.275 stands for 55 percent, the plain value checked below. No
    // audio is processed between these changes and the save, so they must reach the saved state
    // without a block to carry them.
    const float chosen[] = { 0.8125f, 0.0f, 0.275f, 1.0f, 1.0f }; // freq, slope, width, listen, bypass

    for (int i = 0; i < (int) std::size (chosen); ++i)
        set (i, chosen[i]);

    juce::MemoryBlock saved;
    hosted->getStateInformation (saved);
    const auto savedHostValues = hostParameterValues (*hosted);
    const auto savedPluginValues = pluginParameterValues (*hosted);
    // Guards against an empty success: had the changes not arrived, both instances would hold
    // defaults and the comparisons after the restore would pass anyway.
    ASSERT_NE (savedHostValues, defaults);
    ASSERT_NE (savedPluginValues, pluginDefaults);
    EXPECT_EQ (savedPluginValues.at ("width"), 55.0);
    EXPECT_EQ (savedPluginValues.at ("listen"), 1.0);

    const auto restored = createHostedInstance();
    ASSERT_NE (restored, nullptr);
    ASSERT_EQ (hostParameterValues (*restored), defaults);

    restored->setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (hostParameterValues (*restored), savedHostValues);
    EXPECT_EQ (pluginParameterValues (*restored), savedPluginValues);
    // The bypass is not among the four values read from the processor's blob, so its restoring
    // shows only in the host's view.
    EXPECT_EQ (restored->getBypassParameter()->getValue(), 1.0f);
}

// Runs the script through the hosted instance: prepared at the script's rate and
// block size, each block's changes set as host automation before it is processed.
std::vector<ScriptedBlock> renderHosted (juce::AudioPluginInstance& hosted, RenderScript script)
{
    // The script was passed by value, so processing overwrites this copy and the caller keeps the
    // untouched input to compare with.
    hosted.setRateAndBufferSizeDetails (script.sampleRate, script.blockSize);
    hosted.prepareToPlay (script.sampleRate, script.blockSize);
    juce::MidiBuffer midi;

    for (auto& block : script.blocks)
    {
        for (const auto& change : block.changes)
            hosted.getParameters()[change.parameterIndex]->setValueNotifyingHost (change.normalisedValue);

        float* channels[] = { block.channel (0), block.channel (1) };
        // The buffer refers to the block's own samples and copies nothing, so processBlock leaves
        // its output directly in script.blocks.
        juce::AudioBuffer<float> buffer (channels, 2, block.numSamples());
        hosted.processBlock (buffer, midi);
    }

    hosted.releaseResources();
    return script.blocks;
}

// Runs the script through the processor in sumfloor-host-reference.
std::vector<ScriptedBlock> renderReference (const RenderScript& script)
{
    // Both files are deleted when these objects go out of scope, so the output has to be read
    // before this function returns.
    const juce::TemporaryFile scriptFile (".sfrs"), outputFile (".raw");

    if (! writeScript (script, scriptFile.getFile()))
    {
        ADD_FAILURE() << "cannot write " << scriptFile.getFile().getFullPathName();
        return {};
    }

    juce::ChildProcess reference;
    const juce::StringArray command { SUMFLOOR_HOST_REFERENCE,
                                      scriptFile.getFile().getFullPathName(),
                                      outputFile.getFile().getFullPathName() };

    if (! reference.start (command, juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << SUMFLOOR_HOST_REFERENCE;
        return {};
    }

    // Read before waiting: a child that filled the pipe with messages would otherwise block on it
    // and never finish. The exit code is asked for only after the wait.
    const auto messages = reference.readAllProcessOutput();
    reference.waitForProcessToFinish (60000);

    if (reference.getExitCode() != 0)
    {
        ADD_FAILURE() << "the reference renderer failed: " << messages;
        return {};
    }

    auto output = readOutput (script, outputFile.getFile());

    if (! output)
        ADD_FAILURE() << "the reference renderer's output is short";

    // Every failure in this function yields an empty vector, which the calling test catches by
    // comparing block counts before it indexes anything.
    return output ? *output : std::vector<ScriptedBlock> {};
}

// Noise over a low stereo sine, so that the crossover has side content to remove.
ScriptedBlock noiseBlock (int numSamples, juce::int64 seed, std::vector<ParameterChange> changes = {})
{
    juce::AudioBuffer<float> audio (2, numSamples);
    fillWithNoise (audio, seed, 0.25f);

    ScriptedBlock block;
    block.changes = std::move (changes);
    block.samples.resize ((size_t) numSamples * 2);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < numSamples; ++i)
        {
            // The seed also places the block in time: with 256 samples, seed 1 starts at sample
            // 256 and seed 2 at 512, so consecutive seeds of equal length continue one sine.
            // Opposite signs per channel make the sine pure side signal, and the peak stays within
            // 0.25 + 0.5 = 0.75.
            const auto phase = juce::MathConstants<double>::twoPi * 60.0 * (seed * numSamples + i) / sampleRate;
            block.channel (channel)[i] = audio.getSample (channel, i) + (channel == 0 ? 0.5f : -0.5f) * (float) std::sin (phase);
        }

    return block;
}

TEST_F (HostedPluginTest, AudioEqualsTheProcessorsOwnSampleForSample)
{
    // Positions in the host's parameter list, in the order
    // ListsFourParametersThenTheWrappersBypass checks.
    enum { freq, slope, width, listen };

    RenderScript script { sampleRate, blockSize, {} };
    // Changes are normalised: width 0.85 is 170 percent, and slope 0 and 1 are the choice indices
    // 0 and 2. The 100-sample block covers a length below the announced one, and blocks without
    // changes let the comparison follow the output after a change.
    script.blocks = {
        noiseBlock (blockSize, 1),
        noiseBlock (blockSize, 2),
        noiseBlock (blockSize, 3, { { freq, 0.9f }, { width, 0.85f } }),
        noiseBlock (blockSize, 4),
        noiseBlock (blockSize, 5, { { slope, 0.0f } }),
        noiseBlock (blockSize, 6),
        noiseBlock (100, 7, { { freq, 0.1f }, { width, 0.0f }, { slope, 1.0f } }),
        noiseBlock (blockSize, 8, { { listen, 1.0f } }),
        noiseBlock (blockSize, 9),
        noiseBlock (blockSize, 10, { { listen, 0.0f }, { width, 1.0f } }),
        noiseBlock (blockSize, 11),
    };

    const auto expected = renderReference (script);
    const auto actual = renderHosted (*hosted, script);
    ASSERT_EQ (actual.size(), script.blocks.size());
    ASSERT_EQ (expected.size(), script.blocks.size());

    // The script holds ten blocks of 256 and one of 100 samples in two channels, 5320 samples in
    // all, so the final check wants more than about three quarters of them altered.
    int changedSamples = 0;

    for (size_t b = 0; b < script.blocks.size(); ++b)
    {
        ASSERT_EQ (actual[b].samples.size(), expected[b].samples.size());

        for (size_t i = 0; i < actual[b].samples.size(); ++i)
        {
            // Compares with plain equality and no tolerance, so a NaN on either side fails as
            // well.
            ASSERT_EQ (actual[b].samples[i], expected[b].samples[i]) << "block " << b << ", sample " << i;
            changedSamples += actual[b].samples[i] != script.blocks[b].samples[i] ? 1 : 0;
        }
    }

    // The comparison means something only if the plug-in changed the audio.
    EXPECT_GT (changedSamples, 4000);
}

TEST (HostedPlugin, RecoversFromANonFiniteInputSample)
{
    expectRecoversFromNonFiniteInput ([] (int blockSize)
    {
        auto instance = createHostedInstance();

        // A null instance is passed on as it is; createHostedInstance has already recorded the
        // failure.
        if (instance != nullptr)
        {
            instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
            instance->prepareToPlay (sampleRate, blockSize);
        }

        return instance;
    });
}

TEST_F (HostedPluginTest, HostedBypassPassesAudioThroughUnchanged)
{
    prepare();
    auto* bypass = hosted->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    int changedWhileActive = 0;

    for (int b = 0; b < 12; ++b)
    {
        // Blocks 0 to 3 are active, 4 to 9 bypassed, 10 and 11 active again. The switch is set
        // before the block is processed, so block 4 must already come back unchanged from its
        // first sample, with no fade.
        const auto bypassed = b >= 4 && b < 10;
        bypass->setValueNotifyingHost (bypassed ? 1.0f : 0.0f);

        const auto input = noiseBlock (blockSize, 100 + b);
        // Processing happens in place, so the plug-in gets a copy and input stays available for
        // the comparison.
        auto output = input;
        float* channels[] = { output.channel (0), output.channel (1) };
        juce::AudioBuffer<float> buffer (channels, 2, blockSize);
        process (buffer);

        if (bypassed)
            EXPECT_EQ (output.samples, input.samples) << "block " << b;
        else
            changedWhileActive += output.samples != input.samples ? 1 : 0;
    }

    // Four active blocks before the bypass and two after it: each must differ from its input
    // somewhere, which also shows that processing resumes once the bypass is off.
    EXPECT_EQ (changedWhileActive, 6);
}

} // namespace
