#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sumfloor::lv2
{
namespace
{
// Where the plug-in's wrapper keeps the processor's blob in its LV2 state: a
// string property, the blob in the framework's base-64 form.
const juce::String stateStringKey = juce::String (pluginUri) + ":StateString>";

struct BlobPosition
{
    int start = -1, end = -1; // of the quoted text
};

BlobPosition findBlob (const juce::String& stateText)
{
    const auto key = stateText.indexOf (stateStringKey);

    if (key < 0)
        return {};

    const auto open = stateText.indexOfChar (key + stateStringKey.length(), '"');
    const auto close = open < 0 ? -1 : stateText.indexOfChar (open + 1, '"');
    return close < 0 ? BlobPosition {} : BlobPosition { open + 1, close };
}

// The scan a host makes at start: the format reads the default folders when it
// is created. (Reading more folders with searchPathsForPlugins has lilv load
// everything a second time, which leaks its plug-in classes.)
juce::OwnedArray<juce::PluginDescription> scan (juce::LV2PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginUri);
    return found;
}
} // namespace

juce::File builtBundle()
{
    return juce::File (juce::CharPointer_UTF8 (SUMFLOOR_LV2_BUNDLE));
}

juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::LV2PluginFormat format;
    return scan (format);
}

std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (double sampleRate, int blockSize)
{
    juce::LV2PluginFormat format;
    const auto found = scan (format);

    if (found.size() != 1)
    {
        ADD_FAILURE() << "the scan listed " << found.size() << " plug-ins for " << pluginUri
                      << " (~/.lv2 should hold " << builtBundle().getFullPathName() << ")";
        return nullptr;
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "the plug-in was not created: " << error;

    return instance;
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& hosted, const juce::String& name)
{
    for (auto* parameter : hosted.getParameters())
        if (parameter->getName (1024) == name)
            return parameter;

    ADD_FAILURE() << "no hosted parameter named " << name;
    return nullptr;
}

void setPlainValue (juce::AudioProcessorParameter& parameter, float minimum, float maximum, float plainValue)
{
    const juce::NormalisableRange<float> declared (minimum, maximum);
    const auto gives = [&] (float normalised) { return declared.convertFrom0to1 (normalised) == plainValue; };

    // The nearest normalised value may map a step beside the plain one; a
    // neighbour of it then maps onto it.
    auto above = declared.convertTo0to1 (plainValue), below = above;

    for (int step = 0; step < 8 && ! gives (above) && ! gives (below); ++step)
    {
        above = std::nextafter (above, 2.0f);
        below = std::nextafter (below, -1.0f);
    }

    const auto normalised = gives (above) ? above : below;
    EXPECT_TRUE (gives (normalised)) << "no normalised value gives " << plainValue;
    parameter.setValueNotifyingHost (normalised);
}

juce::MemoryBlock processorBlob (const juce::MemoryBlock& hostState)
{
    const auto text = hostState.toString();
    const auto position = findBlob (text);
    juce::MemoryBlock blob;

    if (position.start >= 0)
        blob.fromBase64Encoding (text.substring (position.start, position.end));

    return blob;
}

juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& hostState, const juce::MemoryBlock& blob)
{
    const auto text = hostState.toString();
    const auto position = findBlob (text);
    const auto carried = position.start < 0 ? text
                                            : text.substring (0, position.start) + blob.toBase64Encoding()
                                                  + text.substring (position.end);
    return { carried.toRawUTF8(), carried.getNumBytesAsUTF8() };
}

} // namespace sumfloor::lv2
