#pragma once

// The processor's own state blob, which a host of either format carries inside
// the state it saves: the plain values it holds.

#include <juce_core/juce_core.h>

#include <map>

namespace sumfloor::host
{

// The plain values of the four parameters in a processor's blob, by ID: the
// first entry of each (none when the blob cannot be read). Entries of other IDs,
// which a restored state may have brought along, are left out. Bytes after the
// blob, such as a wrapper's private data, are not read.
std::map<juce::String, double> parameterValuesIn (const juce::MemoryBlock& blob);

} // namespace sumfloor::host
