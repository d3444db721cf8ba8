// A saved state comes back exactly: the crossover that the host set, also where
// the framework's float round trips on the skewed range would move it by a step,
// and the state of one instance whatever another instance was given to restore.

#include "ParameterChecks.h"
#include "common/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>

namespace
{
namespace params = sumfloor::params;
using sumfloor::reliability::readParameters;
using sumfloor::reliability::stateOf;

juce::MemoryBlock blobOf (const std::string& xml)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out { blob, false };
    out.write ("VC2!", 4);
    out.writeInt (static_cast<int> (xml.size()));
    out.write (xml.data(), xml.size());
    out.writeByte (0);
    return blob;
}

const std::string stateHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Sumfloor><PARAM id=\"freq\" value=\"80.0\"/>"
                              "<PARAM id=\"listen\" value=\"1.0\"/><PARAM id=\"slope\" value=\"2.0\"/>"
                              "<PARAM id=\"width\" value=\"150.0\"/>";

class CrossoverRecall : public ::testing::TestWithParam<float> {};

TEST_P (CrossoverRecall, RestoresTheValueTheHostSetExactly)
{
    SumfloorProcessor saved;
    saved.apvts.getParameter (params::freq::id)->setValueNotifyingHost (GetParam());
    const auto blob = stateOf (saved);

    SumfloorProcessor restored;
    restored.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));

    EXPECT_EQ (sumfloor::test::rawValue (restored, params::freq::id), sumfloor::test::rawValue (saved, params::freq::id))
        << std::setprecision (9) << sumfloor::test::rawValue (restored, params::freq::id) << " instead of "
        << sumfloor::test::rawValue (saved, params::freq::id);
    EXPECT_TRUE (stateOf (restored) == blob);
}

INSTANTIATE_TEST_SUITE_P (DriftingValues, CrossoverRecall,
                          ::testing::Values (0.101217002f, 0.305171996f, 0.510160029f, 0.731177986f, 0.800773978f));

// The framework keeps element names in one pool for the whole process. A name in
// an overlong UTF-8 form ("\xc1\x8b" for K) that one instance took in would be
// handed to every instance restoring the name K, and their saved states would
// then carry bytes that are not UTF-8.
TEST (StateRecall, IsNotSpoiledByAnOverlongNameThatAnotherInstanceWasGiven)
{
    SumfloorProcessor other;
    const auto overlong = blobOf (stateHead + "<\xc1\x8b/></Sumfloor>");
    other.setStateInformation (overlong.getData(), static_cast<int> (overlong.getSize()));

    SumfloorProcessor processor;
    const auto withK = blobOf (stateHead + "<K/></Sumfloor>");
    processor.setStateInformation (withK.getData(), static_cast<int> (withK.getSize()));
    const auto restored = readParameters (processor);
    const auto saved = stateOf (processor);

    SumfloorProcessor fresh;
    fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    EXPECT_EQ (restored.freq, 80.0f);
    EXPECT_TRUE (readParameters (fresh) == restored) << sumfloor::reliability::describe (readParameters (fresh));
}

TEST (CrossoverRecall, StaysPutOverRepeatedSavesAndRestores)
{
    SumfloorProcessor processor;
    sumfloor::test::setParameter (processor, params::freq::id, 68.0f);
    const auto first = readParameters (processor);

    for (int cycle = 0; cycle < 3; ++cycle)
    {
        const auto blob = stateOf (processor);
        SumfloorProcessor next;
        next.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
        EXPECT_TRUE (readParameters (next) == first) << cycle;
    }
}
} // namespace
