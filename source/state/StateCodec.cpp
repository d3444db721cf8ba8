#include "StateCodec.h"

#include "StateCompat.h"
#include "StateText.h"
#include "StateTree.h"
#include "ValueRecall.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace sumfloor::state
{
namespace
{
// A restored value that is not a finite number would leave its parameter
// undefined; such an entry is dropped so the parameter keeps its value.
juce::ValueTree withoutNonFiniteValues (juce::ValueTree state)
{
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        const auto child = state.getChild (i);

        if (child.hasProperty (valueProperty) && ! std::isfinite (static_cast<double> (child[valueProperty])))
            state.removeChild (i, nullptr);
    }

    return state;
}

using NamedValues = std::vector<std::pair<juce::RangedAudioParameter*, std::optional<float>>>;

// The value the state names for each parameter, taken before replaceState
// writes the ones the framework arrived at back into the tree; of several
// parameter children with one ID, the last counts, as in the framework.
NamedValues namedValues (juce::AudioProcessorValueTreeState& parameters, const juce::ValueTree& state)
{
    NamedValues named;

    for (const auto& child : state)
    {
        auto* parameter = child.hasType (paramType) ? parameters.getParameter (child[idProperty].toString()) : nullptr;

        if (parameter == nullptr)
            continue;

        const auto value = child.hasProperty (valueProperty) ? std::optional<float> (static_cast<float> (child[valueProperty]))
                                                             : std::nullopt;
        const auto entry = std::find_if (named.begin(), named.end(), [parameter] (const auto& e) { return e.first == parameter; });

        if (entry == named.end())
            named.emplace_back (parameter, value);
        else
            entry->second = value;
    }

    return named;
}

// A restored state comes back larger than it was read where the framework gives
// a child to each parameter that had none, and a value to the child of a
// parameter that had none. So that every state written here is accepted again,
// a state that would go past the bounds of hasStateShape drops what no
// parameter reads: children other than the last one with a parameter's ID,
// then an element's attributes other than "id" and "value".
juce::ValueTree withinBounds (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree state)
{
    const auto readByAParameter = [&parameters, &state] (int index)
    {
        const auto id = state.getChild (index)[idProperty].toString();

        if (parameters.getParameter (id) == nullptr)
            return false;

        for (int later = index + 1; later < state.getNumChildren(); ++later)
            if (state.getChild (later)[idProperty].toString() == id)
                return false;

        return true;
    };

    for (int i = state.getNumChildren(); --i >= 0 && state.getNumChildren() > (int) mostChildren;)
        if (! readByAParameter (i))
            state.removeChild (i, nullptr);

    for (auto child : state)
        for (int i = child.getNumProperties(); --i >= 0 && child.getNumProperties() > (int) mostAttributes;)
            if (const auto name = child.getPropertyName (i); name != idProperty && name != valueProperty)
                child.removeProperty (name, nullptr);

    return state;
}
} // namespace

void save (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination)
{
    if (const auto xml = withinBounds (parameters, parameters.copyState()).createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

void restore (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes)
{
    if (! hasStateShape (framedText (data, sizeInBytes)))
        return;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (parameters.state.getType()))
        return;

    const auto restored = withoutNonFiniteValues (juce::ValueTree::fromXml (*xml));
    const auto named = namedValues (parameters, restored);

    compat::replaceState (parameters, restored);

    for (const auto& [parameter, value] : named)
        if (value.has_value())
            settleOnRestoredValue (*parameter, *value, *parameters.getRawParameterValue (parameter->paramID));
}

} // namespace sumfloor::state
