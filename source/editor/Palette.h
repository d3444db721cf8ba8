#pragma once

#include "FontCompat.h"

#include <juce_graphics/juce_graphics.h>

// The colours and fonts that all of the editor's drawing shares.
namespace Palette
{
inline const juce::Colour background { 0xff14161b };
inline const juce::Colour panel { 0xff1c1f26 };
inline const juce::Colour surface { 0xff252932 };
inline const juce::Colour grid { 0xff2b303a };
inline const juce::Colour outline { 0xff3a404c };
inline const juce::Colour textDim { 0xff8a93a3 };
inline const juce::Colour text { 0xffe6e9ef };
inline const juce::Colour accentOrange { 0xffff9f43 };
inline const juce::Colour accentBlue { 0xff39c6f4 };
inline const juce::Colour accentRed { 0xffff6b6b };
} // namespace Palette

// The default sans-serif typeface at the given height, bold or regular.
inline juce::Font makeFont (float height, bool bold)
{
    return sumfloor::compat::makeFontWithOptions (height, bold ? juce::Font::bold : juce::Font::plain);
}
