#pragma once

#include <juce_core/juce_core.h>

namespace sumfloor::render
{

// Whether two paths name one file, however each is spelled: through symbolic
// links, "..", or another hard link of the same file. A path whose file does not
// exist yet is the name it would take in its folder, so two such paths are one
// file when they name the same folder (by its device and inode) and the same
// name in it.
bool isSameFile (const juce::File& a, const juce::File& b);

} // namespace sumfloor::render
