#pragma once

// The editor's fonts, made alike on the JUCE versions this plug-in builds with
// (7.0.5 up to 8.x), whose font interfaces differ.

#include <juce_graphics/juce_graphics.h>

namespace sumfloor::compat
{

#if JUCE_MAJOR_VERSION < 8

// JUCE 7 makes fonts from a height and style flags, with the metrics of its own
// typefaces; FontOptions came with 8.0.0.
inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (height, styleFlags);
}

#else

// JUCE 8's FontOptions default to an empty name and "portable" metrics, which
// size a font differently; the default sans-serif name and the legacy metrics
// are what its own (deprecated) Font (height, styleFlags) gives, the JUCE 7 font.
inline juce::Font makeFontWithOptions (float height, int styleFlags)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultSansSerifFontName(), height, styleFlags)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
}

#endif

} // namespace sumfloor::compat
