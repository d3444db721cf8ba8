#include "PaintedEditor.h"

#include <cstdlib>
#include <utility>

namespace sumfloor::host
{
namespace
{
const juce::Colour panel { 0xff1c1f26 };
const juce::Colour accentOrange { 0xffff9f43 };

// Spots of plain background clear of every control and text.
constexpr std::pair<int, int> backgroundSpots[] = { { 5, 5 }, { 300, 20 }, { 10, 200 }, { 615, 310 } };
} // namespace

bool isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

bool showsThePaintedEditor (const juce::Image& editorArea)
{
    if (! editorArea.isValid())
        return false;

    for (const auto& [x, y] : backgroundSpots)
        if (! isColour (editorArea, x, y, background))
            return false;

    return isColour (editorArea, 450, 290, panel);
}

bool showsTheMonoRegionTint (const juce::Image& editorArea)
{
    return isColour (editorArea, 40, 62, panel.overlaidWith (accentOrange.withAlpha ((juce::uint8) 56)), 2);
}

} // namespace sumfloor::host
