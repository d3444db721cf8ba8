#pragma once

// What the editor's painted window shows at spots that any host's window must
// show alike: the plain background, the meters' panel and the tint of the strip's
// mono region.

#include <juce_graphics/juce_graphics.h>

namespace sumfloor::host
{

inline const juce::Colour background { 0xff14161b };

bool isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

// True when the image of the editor's area shows the background at spots clear
// of every control and text, and the meters' panel.
bool showsThePaintedEditor (const juce::Image& editorArea);

// True when the strip below the crossover shows the panel under the orange tint
// of the mono region.
bool showsTheMonoRegionTint (const juce::Image& editorArea);

} // namespace sumfloor::host
