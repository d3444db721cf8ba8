/*
 * Compares single pixels of an editor picture with the colours a painted editor has there. Each
 * probe turns logical points into device pixels at the given scale, through devicePixel for whole
 * logical pixels or ringPixel for points on a knob's ring, and ends in isColour. probesFailed runs
 * the probes from one table. No state is kept between calls, so their order does not matter.
 */
#include "PaintedEditor.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace sumfloor::host
{
namespace
{
// Spots of plain background clear of every control and text.
constexpr std::pair<int, int> backgroundSpots[] = { { 5, 5 }, { 300, 20 }, { 10, 200 }, { 615, 310 } };

// Spots of the meters' panel clear of its meters and text.
constexpr std::pair<int, int> panelSpots[] = { { 450, 290 }, { 595, 140 } };

bool showsAt (const juce::Image& image, int x, int y, float scale, juce::Colour expected, int tolerance = 0)
{
    const auto pixel = devicePixel (x, y, scale);
    return isColour (image, pixel.x, pixel.y, expected, tolerance);
}

// The knobs' centres and the radius of the middle of their 4 px rings.
constexpr juce::Point<float> knobCentres[] = { { 85.0f, 205.0f }, { 225.0f, 205.0f } };
constexpr float ringRadius = 46.0f;

// The device pixel under the point of the ring at the angle (clockwise from twelve o'clock).
juce::Point<int> ringPixel (juce::Point<float> centre, float angle, float scale)
{
    // No half pixel is added, since the point is already a position and not a pixel index.
    const auto point = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * ringRadius;
    return { (int) std::floor (point.x * scale), (int) std::floor (point.y * scale) };
}
} // namespace

// Alpha is ignored. JUCE reads a pixel outside the image as transparent black, so a capture that
// is too small fails the probes.
bool isColour (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

juce::Point<int> devicePixel (int x, int y, float scale)
{
    // The 0.5 aims at the pixel's middle: at scale 1.25, x 170 gives 170.5 * 1.25 = 213.125, so
    // column 213.
    return { (int) std::floor (((float) x + 0.5f) * scale), (int) std::floor (((float) y + 0.5f) * scale) };
}

bool showsThePaintedEditor (const juce::Image& editorArea, float scale)
{
    if (! editorArea.isValid())
        return false;

    for (const auto& [x, y] : backgroundSpots)
        if (! showsAt (editorArea, x, y, scale, background))
            return false;

    for (const auto& [x, y] : panelSpots)
        if (! showsAt (editorArea, x, y, scale, panel))
            return false;

    return true;
}

bool showsTheMonoRegionTint (const juce::Image& editorArea, float scale)
{
    // Alpha 56 of 255 lifts the panel's red from 28 to about 78; the tolerance of 2 absorbs
    // rounding in the blend.
    return showsAt (editorArea, 40, 62, scale, panel.overlaidWith (accentOrange.withAlpha ((juce::uint8) 56)), 2);
}

// The bar covers x 168.94 to 171.94 from y 52, the handle x 163.44 to 177.44 from y 48 to 58.
bool showsTheMarker (const juce::Image& editorArea, float scale)
{
    // Columns 165 and 173 lie in the handle on either side of the bar, 179 just past its right
    // edge.
    return showsAt (editorArea, 170, 54, scale, text) && showsAt (editorArea, 170, 114, scale, text)
        && showsAt (editorArea, 165, 50, scale, text) && showsAt (editorArea, 173, 50, scale, text)
        && showsAt (editorArea, 179, 50, scale, background);
}

bool showsTheKnobArcs (const juce::Image& editorArea, float scale)
{
    const auto pi = juce::MathConstants<float>::pi;
    // In the order of knobCentres, since one index picks from both.
    const juce::Colour accents[] = { accentOrange, accentBlue };

    for (size_t knob = 0; knob < std::size (knobCentres); ++knob)
    {
        // At scale 1 the first knob's start is pixel (47, 232), lower left, and its end (122,
        // 232), lower right.
        const auto start = ringPixel (knobCentres[knob], 1.3f * pi, scale);
        const auto end = ringPixel (knobCentres[knob], 2.7f * pi, scale);

        if (! isColour (editorArea, start.x, start.y, accents[knob], 4) || ! isColour (editorArea, end.x, end.y, outline, 4))
            return false;
    }

    return true;
}

juce::String probesFailed (const juce::Image& editorArea, float scale)
{
    const std::pair<const char*, bool (*) (const juce::Image&, float)> probes[] = {
        { "painted editor", showsThePaintedEditor },
        { "mono region tint", showsTheMonoRegionTint },
        { "marker", showsTheMarker },
        { "knob arcs", showsTheKnobArcs },
    };

    juce::StringArray failed;

    for (const auto& [name, holds] : probes)
        if (! holds (editorArea, scale))
            failed.add (name);

    return failed.joinIntoString (", ");
}

} // namespace sumfloor::host
