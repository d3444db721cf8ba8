#pragma once

// The properties every state blob must keep, whatever its bytes: restored into a
// fresh processor it leaves every parameter at a legal value, and the state
// saved afterwards restores into another fresh processor to the same values;
// and the state codec keeps its contract: a text it lets through is one the
// framework parses into an element, and every state it writes it accepts again.

#include "ParameterChecks.h"
#include "state/StateText.h"

#include <cstddef>
#include <string>

namespace sumfloor::reliability
{

// Returns what went wrong, or an empty text when the blob kept the properties.
inline std::string checkRestoredState (const void* data, std::size_t size)
{
    const auto text = state::framedText (data, static_cast<int> (size));

    if (state::hasStateShape (text) && juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size())) == nullptr)
        return "a text of the accepted shape does not parse";

    SumfloorProcessor processor;
    processor.setStateInformation (data, static_cast<int> (size));
    const auto restored = readParameters (processor);

    if (! isLegal (restored))
        return "restore left an illegal value: " + describe (restored);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    if (! state::hasStateShape (state::framedText (saved.getData(), static_cast<int> (saved.getSize()))))
        return "the state saved after the restore is refused";

    SumfloorProcessor fresh;
    fresh.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    const auto again = readParameters (fresh);

    if (! (again == restored))
        return "saved state restores to " + describe (again) + " instead of " + describe (restored);

    return {};
}

} // namespace sumfloor::reliability
