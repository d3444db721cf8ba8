#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace sumfloor::test
{

// A graphics context that draws no text and reports a pixel scale of 1, for
// tests that record what a piece of drawing code fills. The members that differ
// between the JUCE versions are given here, the rest by the class that derives
// from it: JUCE 7 has a non-const getPhysicalPixelScaleFactor and draws one
// glyph at a time; JUCE 8's is const, it draws runs of glyphs and numbers its
// frames.
class TextlessGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
#if JUCE_MAJOR_VERSION < 8
    float getPhysicalPixelScaleFactor() override { return 1.0f; }
    void drawGlyph (int, const juce::AffineTransform&) override {}
#else
    float getPhysicalPixelScaleFactor() const override { return 1.0f; }
    void drawGlyphs (juce::Span<const std::uint16_t>, juce::Span<const juce::Point<float>>, const juce::AffineTransform&) override {}
    std::uint64_t getFrameId() const override { return 0; }
#endif
};

} // namespace sumfloor::test
