// The --plot picture read back by its pixels: where the input and output lines
// run, in the colours of the editor's meters.

#include "RendererFixture.h"

#include "editor/Palette.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
using namespace sumfloor::test;

constexpr double sampleRate = 48000.0;
constexpr int halfLength = 3 * 48000;

// A 50 Hz tone, for the first half with the right channel at 0.6 of the left
// (a low-band width of about 12 %, which the editor's IN meter shows in blue),
// for the second half in quadrature at equal levels (about 100 %, in red).
juce::AudioBuffer<float> narrowThenWide()
{
    const auto low = sine (50.0, sampleRate, 0.3f);
    const auto lowShifted = sine (50.0, sampleRate, 0.3f, 240); // a quarter period later

    return makeStereo (2 * halfLength,
                       [&] (int i) { return low (i); },
                       [&] (int i) { return i < halfLength ? 0.6f * low (i) : lowShifted (i); });
}

bool isNear (juce::Colour pixel, juce::Colour wanted)
{
    return std::abs (pixel.getRed() - wanted.getRed()) + std::abs (pixel.getGreen() - wanted.getGreen())
         + std::abs (pixel.getBlue() - wanted.getBlue()) < 40;
}

// The mean row of the pixels of about the colour in one column below the
// heading, or nothing when there are none.
std::optional<float> rowOf (const juce::Image& image, int x, juce::Colour colour)
{
    double sum = 0.0;
    int count = 0;

    for (int y = image.getHeight() / 8; y < image.getHeight(); ++y)
    {
        if (isNear (image.getPixelAt (x, y), colour))
        {
            sum += y;
            ++count;
        }
    }

    return count == 0 ? std::nullopt : std::optional<float> ((float) (sum / count));
}

class WidthPlot : public RendererTest {};

// Over the narrow half the input line runs low and blue, just above the output
// line; over the wide half it runs high and red; the output line stays low all
// along, since the low band comes out mono.
TEST_F (WidthPlot, ShowsWhereTheLowBandIsWide)
{
    writeAudio (file ("in.wav"), narrowThenWide(), sampleRate, 24);
    const auto outcome = runRenderer ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                                        "--plot", file ("plot.png").getFullPathName() });
    ASSERT_EQ (outcome.exitCode, 0) << outcome.err;

    const auto image = juce::ImageFileFormat::loadFrom (file ("plot.png"));
    ASSERT_TRUE (image.isValid());
    const auto height = (float) image.getHeight();

    std::vector<float> outputRows;

    for (const auto fraction : { 0.15, 0.22, 0.3, 0.38, 0.45 })
    {
        const auto x = (int) (fraction * image.getWidth());
        const auto input = rowOf (image, x, Palette::accentBlue);
        const auto output = rowOf (image, x, Palette::accentOrange);
        ASSERT_TRUE (input.has_value()) << "x " << x;
        ASSERT_TRUE (output.has_value()) << "x " << x;
        EXPECT_FALSE (rowOf (image, x, Palette::accentRed).has_value()) << "x " << x;
        EXPECT_LT (*input, *output - 5.0f) << "x " << x;
        EXPECT_GT (*input, 0.7f * height) << "x " << x;
        outputRows.push_back (*output);
    }

    for (const auto fraction : { 0.62, 0.7, 0.78, 0.86, 0.94 })
    {
        const auto x = (int) (fraction * image.getWidth());
        const auto input = rowOf (image, x, Palette::accentRed);
        const auto output = rowOf (image, x, Palette::accentOrange);
        ASSERT_TRUE (input.has_value()) << "x " << x;
        ASSERT_TRUE (output.has_value()) << "x " << x;
        EXPECT_FALSE (rowOf (image, x, Palette::accentBlue).has_value()) << "x " << x;
        EXPECT_LT (*input, 0.45f * height) << "x " << x;
        outputRows.push_back (*output);
    }

    for (const auto row : outputRows)
    {
        EXPECT_GT (row, 0.75f * height);
        EXPECT_NEAR (row, outputRows.front(), 3.0f);
    }
}

// A plot that cannot be written fails the file and leaves neither plot nor output.
TEST_F (WidthPlot, APlotThatCannotBeWrittenLeavesNoOutput)
{
    writeAudio (file ("in.wav"), testMaterial (sampleRate, 4800), sampleRate, 24);
    ASSERT_TRUE (file ("plot.png").createDirectory());

    const auto outcome = runRenderer ({ file ("in.wav").getFullPathName(), file ("out.wav").getFullPathName(),
                                        "--plot", file ("plot.png").getFullPathName() });

    EXPECT_EQ (outcome.exitCode, 1);
    EXPECT_TRUE (outcome.err.contains ("plot.png: it is a folder")) << outcome.err;
    EXPECT_FALSE (file ("out.wav").exists());
}

} // namespace
