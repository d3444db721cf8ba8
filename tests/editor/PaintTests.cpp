// The editor rendered with the software renderer: pixel probes of the background,
// the strip with its tints, grid and marker, the meter panel with its bars, and
// the knobs' arcs.

#include "EditorFixture.h"

#include <cmath>

namespace sumfloor::test
{
namespace
{
namespace params = sumfloor::params;
const auto monoTint = blended (Palette::panel, Palette::accentOrange.withAlpha ((juce::uint8) 56));

juce::Colour stereoTint (int alphaByte)
{
    return blended (Palette::panel, Palette::accentBlue.withAlpha ((juce::uint8) alphaByte));
}

// Probe points clear of the strip's text, grid lines and marker.
constexpr int lowProbeX = 40;   // 27 Hz
constexpr int midProbeX = 250;  // 352 Hz
constexpr int probeY = 62;

// The meter columns: IN at x 478, OUT at x 530, each 32 wide, tracks y 182 to 268.
constexpr int inCentreX = 494;
constexpr int outCentreX = 546;
constexpr int trackTop = 182;
constexpr int trackBottom = 268;
constexpr float trackHeight = 86.0f;
} // namespace

class PaintTest : public EditorFixture
{
};

TEST_F (PaintTest, BackgroundTitleAreaAndGapsArePlainBackground)
{
    const auto image = render();

    for (auto [x, y] : { std::pair { 5, 5 }, { 300, 20 }, { 10, 200 }, { 615, 310 }, { 425, 250 }, { 605, 84 } })
        EXPECT_TRUE (pixelIs (image, x, y, Palette::background));
}

// The outline is a 1 px line on the strip's edges, so it half covers the pixel
// rows and columns on either side of them.
TEST_F (PaintTest, StripOutlineRunsAlongItsEdges)
{
    const auto image = render();
    const auto halfOutline = blended (Palette::background, Palette::outline.withAlpha (0.5f));

    EXPECT_TRUE (pixelIs (image, 300, 55, halfOutline, 8));
    EXPECT_TRUE (pixelIs (image, 19, 84, halfOutline, 8));
    EXPECT_TRUE (pixelIs (image, 300, 112, halfOutline, 8));
    EXPECT_TRUE (pixelIs (image, 300, 54, Palette::background));
    EXPECT_TRUE (pixelIs (image, 21, 84, monoTint));
}

struct TintCase
{
    float freq;
    float width;
    juce::Colour atLow;
    juce::Colour atMid;
};

class TintTest : public EditorFixture, public ::testing::WithParamInterface<TintCase>
{
};

TEST_P (TintTest, MonoLeftOfCrossoverStereoRightWithAlphaFromWidth)
{
    setParameter (processor, params::freq::id, GetParam().freq);
    setParameter (processor, params::width::id, GetParam().width);
    const auto image = render();

    EXPECT_TRUE (pixelIs (image, lowProbeX, probeY, GetParam().atLow));
    EXPECT_TRUE (pixelIs (image, midProbeX, probeY, GetParam().atMid));
}

INSTANTIATE_TEST_SUITE_P (
    FreqAndWidth, TintTest,
    ::testing::Values (TintCase { 120.0f, 100.0f, monoTint, stereoTint (51) },
                       TintCase { 120.0f, 0.0f, monoTint, stereoTint (20) },
                       TintCase { 120.0f, 50.0f, monoTint, stereoTint (36) },
                       TintCase { 120.0f, 200.0f, monoTint, stereoTint (82) },
                       TintCase { 20.0f, 150.0f, stereoTint (66), stereoTint (66) },
                       TintCase { 500.0f, 100.0f, monoTint, monoTint }));

struct MarkerCase
{
    float freq;
    float expectedX;
};

class MarkerTest : public EditorFixture, public ::testing::WithParamInterface<MarkerCase>
{
};

// The marker is 3 px wide around the crossover's x and stands 4 px out of the strip
// (inside the strip, at 20 Hz, the strip's outline is drawn over it).
TEST_P (MarkerTest, MarkerBarAndHandleStandAtTheCrossover)
{
    setParameter (processor, params::freq::id, GetParam().freq);
    const auto image = render();
    const auto x = GetParam().expectedX;
    const auto inside = (int) std::floor (x - 0.5f);

    EXPECT_TRUE (pixelIs (image, inside, 54, Palette::text));
    EXPECT_TRUE (pixelIs (image, inside, 113, Palette::text));
    EXPECT_TRUE (pixelIs (image, inside - 4, 50, Palette::text));
    EXPECT_TRUE (pixelIs (image, inside + 4, 50, Palette::text));

    EXPECT_TRUE (pixelIs (image, inside + 9, 50, Palette::background));
    EXPECT_TRUE (pixelIs (image, inside + 3, 100, stereoTint (51)));

    const auto left = inside - 3;
    EXPECT_TRUE (pixelIs (image, left, 100, left < 20 ? Palette::background : monoTint));
}

INSTANTIATE_TEST_SUITE_P (Frequencies, MarkerTest,
                          ::testing::Values (MarkerCase { 20.0f, 20.0f },
                                             MarkerCase { 120.0f, 170.44f },
                                             MarkerCase { 500.0f, 290.27f }));

TEST_F (PaintTest, GridLinesStandAtTheirIntegerColumns)
{
    const auto image = render();

    for (auto x : { 97, 155, 213, 290, 348, 407, 484, 542 })
    {
        const auto tint = x < 170 ? monoTint : stereoTint (51);
        EXPECT_TRUE (pixelIs (image, x, 100, Palette::grid, 1));
        EXPECT_TRUE (pixelIs (image, x, 58, Palette::grid, 1));
        EXPECT_TRUE (pixelIs (image, x - 1, 100, tint));
        EXPECT_TRUE (pixelIs (image, x + 1, 100, tint));
    }
}

TEST_F (PaintTest, MeterPanelSitsRightUnderTheStrip)
{
    const auto image = render();

    EXPECT_TRUE (pixelIs (image, 450, 290, Palette::panel));
    EXPECT_TRUE (pixelIs (image, 595, 140, Palette::panel));
    EXPECT_TRUE (pixelIs (image, 470, 220, Palette::panel));
    EXPECT_TRUE (pixelIs (image, 437, 220, Palette::background));
    EXPECT_TRUE (pixelIs (image, 450, 296, Palette::background));
    EXPECT_TRUE (pixelIs (image, 602, 220, Palette::background));
}

TEST_F (PaintTest, NewEditorShowsEmptyTracks)
{
    const auto image = render();

    for (auto x : { inCentreX, outCentreX })
    {
        EXPECT_TRUE (pixelIs (image, x, trackTop + 1, Palette::background));
        EXPECT_TRUE (pixelIs (image, x, trackBottom - 1, Palette::background));
        EXPECT_TRUE (pixelIs (image, x - 20, 220, Palette::panel));
    }
}

struct MeterCase
{
    float reading;
    juce::Colour inColour;
};

class MeterTest : public EditorFixture, public ::testing::WithParamInterface<MeterCase>
{
};

// After the displayed values have settled on the readings, the IN bar is blue up
// to 15 and red above, the OUT bar orange, each as high as the reading allows.
TEST_P (MeterTest, BarsRiseToTheReadingInTheirColours)
{
    const auto reading = GetParam().reading;
    tickWithReadings (reading, reading, 200);
    const auto image = render();
    const auto expectedHeight = juce::jlimit (0.0f, 1.0f, reading / 100.0f) * trackHeight;

    EXPECT_TRUE (pixelIs (image, inCentreX, trackBottom - 2, GetParam().inColour));
    EXPECT_TRUE (pixelIs (image, outCentreX, trackBottom - 2, Palette::accentOrange));
    EXPECT_NEAR (coveredHeight (image, inCentreX, trackTop, trackBottom, Palette::background, GetParam().inColour),
                 expectedHeight, 0.1f);
    EXPECT_NEAR (coveredHeight (image, outCentreX, trackTop, trackBottom, Palette::background, Palette::accentOrange),
                 expectedHeight, 0.1f);
}

INSTANTIATE_TEST_SUITE_P (Readings, MeterTest,
                          ::testing::Values (MeterCase { 10.0f, Palette::accentBlue },
                                             MeterCase { 15.0f, Palette::accentBlue },
                                             MeterCase { 16.0f, Palette::accentRed },
                                             MeterCase { 60.0f, Palette::accentRed },
                                             MeterCase { 150.0f, Palette::accentRed }));

TEST_F (PaintTest, FullBarAtOneHundredAndFiftyFillsTheWholeTrack)
{
    tickWithReadings (150.0f, 150.0f, 200);
    const auto image = render();

    for (auto [x, colour] : { std::pair { inCentreX, Palette::accentRed }, { outCentreX, Palette::accentOrange } })
    {
        EXPECT_TRUE (pixelIs (image, x, trackTop, colour));
        EXPECT_TRUE (pixelIs (image, x, trackBottom - 1, colour));
        EXPECT_TRUE (pixelIs (image, x, trackBottom + 1, Palette::panel));
    }
}

struct KnobCase
{
    Child knob;
    const char* parameter;
    float value;
    juce::Colour accent;
};

class KnobArcTest : public EditorFixture, public ::testing::WithParamInterface<KnobCase>
{
};

// Points on the arc ring (radius 46 around the knob centre) left and right of
// twelve o'clock: the value arc covers the left one only while the value is
// below the middle of its range. The body and pointer sit in the middle.
TEST_P (KnobArcTest, ValueArcInAccentOverTheTrack)
{
    setParameter (processor, GetParam().parameter, GetParam().value);
    const auto image = render();

    const auto knob = editor->getChildComponent ((int) GetParam().knob)->getBounds();
    const auto cx = (float) knob.getX() + 65.0f;
    const auto cy = (float) knob.getY() + 55.0f;
    const auto ringPoint = [&] (float angle)
    {
        return juce::Point<int> ((int) std::floor (cx + 46.0f * std::sin (angle)),
                                 (int) std::floor (cy - 46.0f * std::cos (angle)));
    };

    const auto pi = juce::MathConstants<float>::pi;
    const auto start = ringPoint (1.3f * pi);
    const auto left = ringPoint (1.7f * pi);
    const auto right = ringPoint (2.3f * pi);
    const auto end = ringPoint (2.7f * pi);

    EXPECT_TRUE (pixelIs (image, start.x, start.y, GetParam().accent, 4));
    EXPECT_TRUE (pixelIs (image, left.x, left.y, GetParam().accent, 4));
    EXPECT_TRUE (pixelIs (image, right.x, right.y, Palette::outline, 4));
    EXPECT_TRUE (pixelIs (image, end.x, end.y, Palette::outline, 4));

    const auto proportion = processor.apvts.getParameter (GetParam().parameter)->getValue();
    const auto toAngle = 1.2f * pi + proportion * 1.6f * pi;
    const auto onPointer = juce::Point<float> (cx, cy) + juce::Point<float> (std::sin (toAngle), -std::cos (toAngle)) * 25.0f;
    EXPECT_TRUE (pixelIs (image, (int) std::floor (onPointer.x), (int) std::floor (onPointer.y), Palette::text, 4));
    EXPECT_TRUE (pixelIs (image, (int) cx, (int) cy + 20, Palette::surface));
}

INSTANTIATE_TEST_SUITE_P (Knobs, KnobArcTest,
                          ::testing::Values (KnobCase { Child::freqSlider, params::freq::id, 100.0f, Palette::accentOrange },
                                             KnobCase { Child::widthSlider, params::width::id, 90.0f, Palette::accentBlue }));

} // namespace sumfloor::test
