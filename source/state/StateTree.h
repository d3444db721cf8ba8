#pragma once

#include <juce_core/juce_core.h>

// The names in the parameter state's tree, as the framework's parameter state
// writes it: under the root one child of type "PARAM" per parameter, whose "id"
// is the parameter's ID and whose "value" is its plain value.
namespace sumfloor::state
{

inline const juce::Identifier paramType { "PARAM" }, idProperty { "id" }, valueProperty { "value" };

} // namespace sumfloor::state
