#pragma once

// The property every state blob must keep, whatever its bytes: restored into a
// fresh processor it leaves every parameter at a legal value, and the state
// saved afterwards restores into another fresh processor to the same values.

#include "ParameterChecks.h"

#include <cstddef>
#include <string>

namespace sumfloor::reliability
{

// Returns what went wrong, or an empty text when the blob kept the property.
inline std::string checkRestoredState (const void* data, std::size_t size)
{
    SumfloorProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    const auto restored = readParameters (processor);

    if (! isLegal (restored))
        return "restore left an illegal value: " + describe (restored);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    SumfloorProcessor fresh;
    fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    const auto again = readParameters (fresh);

    if (! (again == restored))
        return "saved state restores to " + describe (again) + " instead of " + describe (restored);

    return {};
}

} // namespace sumfloor::reliability
