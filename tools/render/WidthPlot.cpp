/*
 * Draws a width trace as a 900 by 320 chart and saves it as a PNG. drawWidthPlot() settles both
 * scales first, in an Axes that the grid and the lines share so that they place values alike, then
 * paints in layers: background, panel, heading, grid and last the two lines. PlotFile takes a
 * finished image: write() encodes it into the staged file, and commit(), called after it, passes
 * on the overwrite choice.
 */
#include "WidthPlot.h"

#include "editor/MeterDisplay.h"
#include "editor/Palette.h"

#include <cmath>
#include <iterator>
#include <optional>

namespace sumfloor::render
{
namespace
{
constexpr int imageWidth = 900, imageHeight = 320;
const juce::Rectangle<float> plotArea { 56.0f, 44.0f, 820.0f, 236.0f };

using meterdisplay::percentText;

constexpr float lineThickness = 2.0f;

// Percent up the side: to 100, or in steps of 50 to what the readings reach, at most 200.
constexpr float percentStep = 25.0f;
constexpr float lowestTop = 100.0f, topStep = 50.0f, highestTop = 200.0f;

// Seconds between time labels, the first that gives at most ten of them.
constexpr double timeSteps[] { 0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0, 3600.0 };
constexpr double minutesFrom = 120.0;

// Seconds with one decimal where the labels are less than a second apart;
// minutes as m:ss.
juce::String timeText (double seconds, double step, bool inMinutes)
{
    if (! inMinutes)
        return juce::String (seconds, step < 1.0 ? 1 : 0) + " s";

    // Rounded to whole seconds before the split, so 119.6 gives 2:00 and not 1:60.
    const auto whole = juce::roundToInt (seconds);
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

double timeStepFor (double duration)
{
    // The steps must rise, as the first fit wins: 4 s fails at 0.2 (20 steps) and takes 0.5 (8
    // steps). Past ten hours no step fits and the last one is used.
    for (const auto step : timeSteps)
        if (duration / step <= 10.0)
            return step;

    return timeSteps[std::size (timeSteps) - 1];
}

// Maps time and percent into the plot area.
struct Axes
{
    double duration;
    float topPercent;

    float x (double seconds) const
    {
        return plotArea.getX() + (float) (seconds / duration) * plotArea.getWidth();
    }

    float y (float percent) const
    {
        // Pixel rows grow downwards, hence the subtraction. The clamp holds a reading above the
        // top on the upper edge: 230 % on a 200 % axis is drawn at 200.
        return plotArea.getBottom() - juce::jlimit (0.0f, 1.0f, percent / topPercent) * plotArea.getHeight();
    }
};

float topPercentFor (const std::vector<WidthReadings>& values)
{
    float highest = 0.0f;

    for (const auto& value : values)
        highest = juce::jmax (highest, value.in, value.out);

    // Rounds up to a full step, then clamps: 62 gives 100, 120 gives 150, 230 gives 250 and so
    // 200. An empty trace gives 0, raised to 100, so y() does not divide by zero.
    return juce::jlimit (lowestTop, highestTop, topStep * std::ceil (highest / topStep));
}

void drawHeading (juce::Graphics& g, const PlotCaption& caption)
{
    g.setColour (Palette::text);
    g.setFont (makeFont (13.0f, true));
    g.drawText ("LOW-BAND WIDTH BELOW " + juce::String (juce::roundToInt (caption.crossoverHz)) + " Hz",
                juce::Rectangle<float> { plotArea.getX(), 10.0f, 300.0f, 24.0f }, juce::Justification::centredLeft, true);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (11.0f, false));
    g.drawText (caption.fileName, juce::Rectangle<float> { plotArea.getX() + 300.0f, 10.0f, 330.0f, 24.0f },
                juce::Justification::centredLeft, true);

    // The legend, in the colours of the meters, at the right: a swatch and a name each.
    struct Entry { juce::String text; juce::Colour colour; };
    const Entry entries[] { { "IN", meterdisplay::inNarrowColour },
                            { "IN > " + percentText (meterdisplay::wideThreshold), meterdisplay::inWideColour },
                            { "OUT", meterdisplay::outColour } };
    constexpr float entryWidth = 84.0f;
    auto left = plotArea.getRight() - entryWidth * (float) std::size (entries) + 24.0f;
    g.setFont (makeFont (11.0f, true));

    for (const auto& entry : entries)
    {
        g.setColour (entry.colour);
        g.fillRect (juce::Rectangle<float> { left, 21.0f, 14.0f, lineThickness });
        g.drawText (entry.text, juce::Rectangle<float> { left + 20.0f, 10.0f, entryWidth - 24.0f, 24.0f },
                    juce::Justification::centredLeft, true);
        left += entryWidth;
    }
}

void drawGrid (juce::Graphics& g, const Axes& axes)
{
    g.setFont (makeFont (10.5f, false));

    // Counting in floats is exact here, as multiples of 25 up to 200 have no rounding, so the top
    // line is not lost.
    for (auto percent = 0.0f; percent <= axes.topPercent; percent += percentStep)
    {
        const auto y = axes.y (percent);
        g.setColour (Palette::grid);
        g.drawHorizontalLine (juce::roundToInt (y), plotArea.getX(), plotArea.getRight());
        g.setColour (Palette::textDim);
        g.drawText (percentText (percent), juce::Rectangle<float> { 4.0f, y - 7.0f, plotArea.getX() - 10.0f, 14.0f },
                    juce::Justification::centredRight, true);
    }

    const auto inMinutes = axes.duration >= minutesFrom;
    const auto step = timeStepFor (axes.duration);

    // Multiplied rather than summed, so errors do not build up; the small allowance keeps a label
    // at the very end, where 0.1 * 3 comes out just above 0.3.
    for (int i = 0; step * i <= axes.duration + 1e-9; ++i)
    {
        const auto seconds = step * i;
        const auto x = axes.x (seconds);
        g.setColour (Palette::grid);
        g.drawVerticalLine (juce::roundToInt (x), plotArea.getY(), plotArea.getBottom());
        g.setColour (Palette::textDim);
        g.drawText (timeText (seconds, step, inMinutes), juce::Rectangle<float> { x - 30.0f, plotArea.getBottom() + 4.0f, 60.0f, 14.0f },
                    juce::Justification::centred, true);
    }

    // Font and colour carry over from the last time label; the loop runs at least once, at 0.
    g.drawText (inMinutes ? "min" : "time", juce::Rectangle<float> { plotArea.getRight() - 60.0f, plotArea.getBottom() + 20.0f, 60.0f, 14.0f },
                juce::Justification::centredRight, true);

    // Where the IN meter turns red.
    g.setColour (meterdisplay::inWideColour.withAlpha (0.35f));
    const auto thresholdY = axes.y (meterdisplay::wideThreshold);
    const float dashes[] { 4.0f, 4.0f };
    g.drawDashedLine ({ plotArea.getX(), thresholdY, plotArea.getRight(), thresholdY }, dashes, 2, 1.0f);
}

// One line through the shown values from time 0 (where the editor's meters
// start, at 0 %), in a colour that each segment takes from its value at the end.
template <typename ValueOf, typename ColourOf>
void drawLine (juce::Graphics& g, const Axes& axes, const std::vector<WidthReadings>& values,
               ValueOf&& valueOf, ColourOf&& colourOf)
{
    juce::Point<float> previous { axes.x (0.0), axes.y (0.0f) };
    juce::Path run;
    run.startNewSubPath (previous);
    // Empty until the first value, so the first colour starts no new run and an empty trace
    // strokes nothing.
    std::optional<juce::Colour> runColour;

    const auto strokeRun = [&]
    {
        if (runColour)
        {
            g.setColour (*runColour);
            g.strokePath (run, juce::PathStrokeType (lineThickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    };

    for (size_t i = 0; i < values.size(); ++i)
    {
        const auto value = valueOf (values[i]);
        const juce::Point<float> point { axes.x ((double) (i + 1) / meterdisplay::ticksPerSecond), axes.y (value) };
        const auto colour = colourOf (value);

        // A path is stroked in one colour, so a change ends the run, and the next starts at the
        // last point to leave no gap. With the threshold at 15, a step from 10 to 20 is drawn
        // wholly in the colour of 20.
        if (runColour && colour != *runColour)
        {
            strokeRun();
            run.clear();
            run.startNewSubPath (previous);
        }

        run.lineTo (point);
        runColour = colour;
        previous = point;
    }

    strokeRun();
}
} // namespace

juce::Image drawWidthPlot (const WidthTrace& trace, const PlotCaption& caption)
{
    const auto& values = trace.shown();
    // At least one tick period, since x() divides by the duration.
    const Axes axes { juce::jmax (caption.durationSeconds, 1.0 / meterdisplay::ticksPerSecond),
                      topPercentFor (values) };

    juce::Image image { juce::Image::ARGB, imageWidth, imageHeight, true, juce::SoftwareImageType() };
    juce::Graphics g { image };
    g.fillAll (Palette::background);

    g.setColour (Palette::panel);
    g.fillRoundedRectangle (plotArea.expanded (6.0f), 6.0f);

    drawHeading (g, caption);
    drawGrid (g, axes);

    // Set after heading and grid, whose labels lie outside it. The margin keeps the full stroke of
    // lines that run along 0 % or the top.
    g.reduceClipRegion (plotArea.expanded (lineThickness).toNearestInt());
    // Output first, so the input line lies on top where they meet.
    drawLine (g, axes, values, [] (const WidthReadings& r) { return r.out; },
              [] (float) { return meterdisplay::outColour; });
    drawLine (g, axes, values, [] (const WidthReadings& r) { return r.in; },
              [] (float value) { return meterdisplay::inColour (value); });

    return image;
}

PlotFile::PlotFile (const juce::File& targetFile)
    : target (targetFile),
      staged (targetFile)
{
}

juce::Result PlotFile::write (const juce::Image& image)
{
    auto stream = staged.createStream();
    juce::PNGImageFormat png;

    // A null stream skips the encoding and leaves the answer to status(). The general message is
    // used only when encoding fails while the staged file reports no error, so its own reason goes
    // first.
    if (stream != nullptr && ! png.writeImageToStream (image, *stream) && staged.status().wasOk())
        return juce::Result::fail ("cannot write plot " + target.getFullPathName());

    stream.reset(); // closes the file
    return staged.status();
}

juce::Result PlotFile::commit (bool overwrite)
{
    return staged.commit (overwrite);
}

} // namespace sumfloor::render
