// The built bundle as a host lists and instantiates it through JUCE's VST3
// hosting layer.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
using namespace sumfloor::host;

TEST (HostedPlugin, ScanListsOneEffectWithTheBundlesIdentity)
{
    const auto found = scanBundle();
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Sumfloor");
    EXPECT_EQ (description.manufacturerName, "Quintmere");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_EQ (description.category, "Fx|Spatial");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
    EXPECT_EQ (description.fileOrIdentifier, builtBundle().getFullPathName());
}

TEST (HostedPlugin, InstanceIsCreatedFromTheScannedDescription)
{
    const auto hosted = createHostedInstance();
    ASSERT_NE (hosted, nullptr);
    EXPECT_EQ (hosted->getName(), "Sumfloor");
}

} // namespace
