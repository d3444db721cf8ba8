#pragma once

// What the editor's painted window shows at spots that any host's window must
// show alike: the plain background and the meters' panel, and the colours the
// window tests look for.

#include <juce_graphics/juce_graphics.h>

namespace sumfloor::host
{

inline const juce::Colour background { 0xff14161b };
inline const juce::Colour panel { 0xff1c1f26 };
inline const juce::Colour accentOrange { 0xffff9f43 };

bool isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

// True when the image of the editor's area shows the background at spots clear
// of every control and text, and the meters' panel.
bool showsThePaintedEditor (const juce::Image& editorArea);

} // namespace sumfloor::host
