#pragma once

// What the editor's painted window shows at spots that any host's window must
// show alike: the plain background, the meters' panel, the tint of the strip's
// mono region, the crossover marker and the knobs' arcs, at the default settings.
// Each spot is a point of the editor's logical 620 x 314 pixels; an editor drawn
// at a scale s shows it at the device pixel under the scaled point.

#include <juce_graphics/juce_graphics.h>

namespace sumfloor::host
{

// The editor's colours that the probes look for.
inline const juce::Colour background { 0xff14161b };
inline const juce::Colour panel { 0xff1c1f26 };
inline const juce::Colour outline { 0xff3a404c };
inline const juce::Colour text { 0xffe6e9ef };
inline const juce::Colour accentOrange { 0xffff9f43 };
inline const juce::Colour accentBlue { 0xff39c6f4 };

bool isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

// The device pixel of an editor drawn at the scale that shows the middle of its
// logical pixel (x, y).
juce::Point<int> devicePixel (int x, int y, float scale);

// True when the image of the editor's area shows the background at spots clear
// of every control and text, and the meters' panel.
bool showsThePaintedEditor (const juce::Image& editorArea, float scale = 1.0f);

// True when the strip below the crossover shows the panel under the orange tint
// of the mono region.
bool showsTheMonoRegionTint (const juce::Image& editorArea, float scale = 1.0f);

// True when the marker's bar and handle stand at the default crossover, 120 Hz,
// with the background beside the handle.
bool showsTheMarker (const juce::Image& editorArea, float scale = 1.0f);

// True when both knobs show their value arc in their accent at the start of the
// ring and the track's outline colour at its end.
bool showsTheKnobArcs (const juce::Image& editorArea, float scale = 1.0f);

// The names of the probes above that the image fails, joined by commas; empty
// when every one holds.
juce::String probesFailed (const juce::Image& editorArea, float scale = 1.0f);

} // namespace sumfloor::host
