/*
 * Checks a hosted plug-in through JUCE's hosting classes: its description, its name and MIDI
 * flags, its bus layouts and its recovery from NaN and infinity. Mismatches become GoogleTest
 * failures of the calling test, so the expect functions return nothing. The recovery check builds
 * on the noise and finiteness helpers and compares two instances sample by sample.
 */
#include "HostedChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace sumfloor::host
{

// One count serves inputs and outputs, and it may be 0: FrameworkFacts.h gives 2 scanned channels
// for JUCE 7.0.5 and 0 for 8.0.6.
void expectSumfloorEffect (const juce::PluginDescription& description, const juce::String& formatName, int channels,
                           const juce::String& fileOrIdentifier)
{
    EXPECT_EQ (description.pluginFormatName, formatName);
    EXPECT_EQ (description.name, "Sumfloor");
    EXPECT_EQ (description.manufacturerName, "Quintmere");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, channels);
    EXPECT_EQ (description.numOutputChannels, channels);
    EXPECT_EQ (description.fileOrIdentifier, fileOrIdentifier);
}

void expectNamesItselfAndOffersNoMidi (juce::AudioPluginInstance& hosted)
{
    EXPECT_EQ (hosted.getName(), "Sumfloor");
    EXPECT_FALSE (hosted.acceptsMidi());
    EXPECT_FALSE (hosted.producesMidi());
    EXPECT_TRUE (hosted.hasEditor());
}

void expectAcceptsOnlyStereoInWithStereoOut (juce::AudioPluginInstance& hosted)
{
    using Set = juce::AudioChannelSet;

    struct Case
    {
        const char* name;
        Set input, output;
        bool supported;
    };

    // The supported layout comes first, so the instance is set to stereo before the layouts it
    // must refuse are tried.
    const Case cases[] = {
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to mono", Set::mono(), Set::mono(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);

        EXPECT_EQ (hosted.checkBusesLayoutSupported (layout), c.supported);
        EXPECT_EQ (hosted.setBusesLayout (layout), c.supported);
        // Holds after a refusal too: a layout that is turned down must leave the stereo buses in
        // place.
        EXPECT_EQ (hosted.getChannelLayoutOfBus (true, 0), Set::stereo());
        EXPECT_EQ (hosted.getChannelLayoutOfBus (false, 0), Set::stereo());
    }
}

// The same seed gives the same samples. nextFloat() lies in [0, 1), so values lie in [-amplitude,
// amplitude): with amplitude 0.5, a draw of 0.75 becomes 0.25. The channels take successive draws
// and so differ.
void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::int64 seed, float amplitude)
{
    juce::Random random (seed);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;

    return true;
}

namespace
{
struct NonFiniteSample
{
    const char* name;
    float value;
    int channel;
    bool last; // the block's last sample, else its first
};

// Between them the cases cover both channels and both ends of a block.
const NonFiniteSample nonFiniteSamples[] {
    { "NaN at the left channel's first sample", std::numeric_limits<float>::quiet_NaN(), 0, false },
    { "+inf at the right channel's last sample", std::numeric_limits<float>::infinity(), 1, true },
    { "-inf at the left channel's last sample", -std::numeric_limits<float>::infinity(), 0, true },
};

juce::AudioBuffer<float> noiseBlock (int blockSize, juce::int64 seed)
{
    juce::AudioBuffer<float> block (2, blockSize);
    fillWithNoise (block, seed, 0.5f);
    return block;
}
} // namespace

// After a non-finite sample the plug-in must behave exactly like an instance that has heard
// nothing but silence, so the earlier noise must leave no trace either. Both instances are made
// anew for each sample, which keeps one case from affecting the next.
void expectRecoversFromNonFiniteInput (const PreparedInstance& create)
{
    constexpr int blockSize = 256, blocksBefore = 4, blocksAfter = 4;
    juce::MidiBuffer midi;

    for (const auto& sample : nonFiniteSamples)
    {
        SCOPED_TRACE (sample.name);
        const auto poisoned = create (blockSize);
        const auto quiet = create (blockSize);
        ASSERT_TRUE (poisoned != nullptr && quiet != nullptr);

        // Blocks 0 to 3 are clean noise and block 4 holds the bad sample. The quiet instance gets
        // five blocks as well, so both have processed the same length of audio.
        for (int b = 0; b <= blocksBefore; ++b)
        {
            auto input = noiseBlock (blockSize, b);

            if (b == blocksBefore)
                input.setSample (sample.channel, sample.last ? blockSize - 1 : 0, sample.value);

            // Made again for each block, because processBlock writes its output over its input.
            juce::AudioBuffer<float> silence (2, blockSize);
            silence.clear();
            poisoned->processBlock (input, midi);
            quiet->processBlock (silence, midi);

            // The block that held the sample goes out as silence, not as NaN.
            if (b == blocksBefore)
                EXPECT_TRUE (allFinite (input) && input.getMagnitude (0, blockSize) == 0.0f) << "the poisoned block";
        }

        int changedSamples = 0;

        for (int b = 0; b < blocksAfter; ++b)
        {
            // Seeds 100 to 103 give both instances the same noise, different from that of blocks 0
            // to 4.
            const auto input = noiseBlock (blockSize, 100 + b);
            auto afterPoison = input, afterSilence = input;
            poisoned->processBlock (afterPoison, midi);
            quiet->processBlock (afterSilence, midi);

            EXPECT_TRUE (allFinite (afterPoison)) << "block " << b << " after";

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                {
                    // Compared without a tolerance, so even a faint remainder of the old state
                    // fails. The assertion leaves the function at the first difference instead of
                    // reporting each later sample.
                    ASSERT_EQ (afterPoison.getSample (channel, i), afterSilence.getSample (channel, i))
                        << "block " << b << " after, channel " << channel << ", sample " << i;
                    // Counts over 4 blocks of 2 x 256 samples, 2048 in all, of which more than 256
                    // must differ from the input.
                    changedSamples += afterSilence.getSample (channel, i) != input.getSample (channel, i) ? 1 : 0;
                }
        }

        // Equal outputs show the recovery only if the plug-in changed the audio.
        EXPECT_GT (changedSamples, blockSize);
    }
}

} // namespace sumfloor::host
