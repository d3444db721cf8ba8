/*
 * Decodes a state blob to XML with JUCE's own reader and gathers the values of its known PARAM
 * children into a map.
 */
#include "ProcessorBlob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace sumfloor::host
{

std::map<juce::String, double> parameterValuesIn (const juce::MemoryBlock& blob)
{
    static const juce::StringArray parameterIDs { "freq", "slope", "width", "listen" };
    // An entry without a value attribute is stored as NaN, which compares equal to no number.
    std::map<juce::String, double> values;

    // The blob's length field ends the text read.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            if (const auto id = child->getStringAttribute ("id"); parameterIDs.contains (id) && values.count (id) == 0)
                values[id] = child->getDoubleAttribute ("value", std::nan (""));

    return values;
}

} // namespace sumfloor::host
