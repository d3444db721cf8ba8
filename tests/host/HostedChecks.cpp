#include "HostedChecks.h"

#include <gtest/gtest.h>

namespace sumfloor::host
{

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
        EXPECT_EQ (hosted.getChannelLayoutOfBus (true, 0), Set::stereo());
        EXPECT_EQ (hosted.getChannelLayoutOfBus (false, 0), Set::stereo());
    }
}

} // namespace sumfloor::host
