/*
 * Loads the built VST3 bundle through JUCE's hosting layer and translates the state a host saves
 * for it. Creating an instance scans the bundle anew and builds the single plug-in found, so every
 * caller owns a separate instance. A host state is framed XML whose component element carries the
 * chunk as base64 text; one function unpacks it, another wraps given bytes the same way. Plain
 * parameter values are read from saved state to chunk to blob parser, then judged against their
 * ranges by a separate check.
 */
#include "HostedPlugin.h"
#include "ProcessorBlob.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sumfloor::host
{
namespace
{
constexpr double creationSampleRate = 48000.0;
constexpr int creationBlockSize = 512;

// The wrapper's component chunk and the host's own state element around it.
const juce::String hostStateTag { "VST3PluginState" }, componentTag { "IComponent" };

bool isWholeNumberWithin (double value, double lowest, double highest)
{
    return value >= lowest && value <= highest && std::floor (value) == value;
}
} // namespace

juce::File builtBundle()
{
    return juce::File (juce::CharPointer_UTF8 (SUMFLOOR_VST3_BUNDLE));
}

juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, builtBundle().getFullPathName());
    return found;
}

std::unique_ptr<juce::AudioPluginInstance> createHostedInstance()
{
    const auto found = scanBundle();

    if (found.size() != 1)
    {
        ADD_FAILURE() << "the scan of " << builtBundle().getFullPathName() << " listed " << found.size() << " plug-ins";
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*found[0], creationSampleRate, creationBlockSize, error);

    if (instance == nullptr)
        ADD_FAILURE() << "the bundle's plug-in was not created: " << error;

    return instance;
}

std::vector<float> hostParameterValues (juce::AudioProcessor& hosted)
{
    std::vector<float> values;

    for (auto* parameter : hosted.getParameters())
        values.push_back (parameter->getValue());

    return values;
}

juce::MemoryBlock componentChunk (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock chunk;

    // When the framing, the XML or the component element is missing, the chunk stays empty and is
    // returned that way, with no test failure recorded.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName (componentTag))
            chunk.fromBase64Encoding (component->getAllSubText());

    return chunk;
}

juce::MemoryBlock hostStateCarrying (const juce::MemoryBlock& componentBytes)
{
    juce::XmlElement state (hostStateTag);
    // JUCE's own base64 form, with the byte count in front, is what fromBase64Encoding in
    // componentChunk expects back.
    state.createNewChildElement (componentTag)->addTextElement (componentBytes.toBase64Encoding());

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

std::map<juce::String, double> pluginParameterValues (juce::AudioPluginInstance& hosted)
{
    juce::MemoryBlock hostState;
    hosted.getStateInformation (hostState);

    // The processor's blob starts the chunk, the wrapper's private data after it.
    return parameterValuesIn (componentChunk (hostState));
}

bool areLegal (const std::map<juce::String, double>& pluginValues)
{
    const auto value = [&] (const char* id)
    {
        const auto found = pluginValues.find (id);
        // A missing ID becomes NaN, which fails every comparison below, so absence needs no check
        // of its own.
        return found != pluginValues.end() ? found->second : std::nan ("");
    };

    const auto listen = value ("listen");

    return pluginValues.size() == 4
        && value ("freq") >= 20.0 && value ("freq") <= 500.0
        && isWholeNumberWithin (value ("slope"), 0.0, 2.0)
        && isWholeNumberWithin (value ("width"), 0.0, 200.0)
        && (listen == 0.0 || listen == 1.0);
}

} // namespace sumfloor::host
