// The window's fixed size, the layout of its controls, and the geometry that maps
// the strip's x positions to frequencies and back.

#include "EditorFixture.h"

#include <cmath>

namespace sumfloor::test
{

class GeometryTest : public EditorFixture
{
};

TEST_F (GeometryTest, WindowIsFixedAt620By314AndNotResizable)
{
    EXPECT_EQ (editor->getWidth(), 620);
    EXPECT_EQ (editor->getHeight(), 314);
    EXPECT_FALSE (editor->isResizable());
}

TEST_F (GeometryTest, DisplayAndMeterAreas)
{
    EXPECT_EQ (editor->getDisplayArea(), (juce::Rectangle<float> { 20.0f, 56.0f, 580.0f, 56.0f }));
    EXPECT_EQ (editor->getMeterArea(), (juce::Rectangle<float> { 440.0f, 134.0f, 160.0f, 160.0f }));
}

// Each expected rectangle is matched by child index, so the order in which the editor adds its
// children is part of what is checked. The Child enumerators are used as the same indices, so the
// order and the enum have to change together.
TEST_F (GeometryTest, ControlsInTheirOrderAtTheirBounds)
{
    const juce::Rectangle<int> expected[] { { 20, 150, 130, 130 }, { 160, 150, 130, 130 }, { 20, 134, 130, 16 },
                                            { 160, 134, 130, 16 }, { 300, 134, 50, 16 },   { 300, 154, 100, 26 },
                                            { 300, 192, 100, 30 } };

    // Stops the test on a wrong count, because the loop dereferences the child at every index and
    // would meet a null pointer past the last one.
    ASSERT_EQ (editor->getNumChildComponents(), 7);

    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (editor->getChildComponent (i)->getBounds(), expected[i]) << "child " << i;
        EXPECT_TRUE (editor->getChildComponent (i)->isVisible()) << "child " << i;
    }

    EXPECT_NE (dynamic_cast<juce::Slider*> (editor->getChildComponent ((int) Child::freqSlider)), nullptr);
    EXPECT_NE (dynamic_cast<juce::Slider*> (editor->getChildComponent ((int) Child::widthSlider)), nullptr);
    EXPECT_NE (dynamic_cast<juce::ComboBox*> (editor->getChildComponent ((int) Child::slopeBox)), nullptr);
    EXPECT_NE (dynamic_cast<juce::TextButton*> (editor->getChildComponent ((int) Child::listenButton)), nullptr);
}

struct FreqPosition
{
    float freq;
    float x;
};

class FreqToXTest : public EditorFixture, public ::testing::WithParamInterface<FreqPosition>
{
};

TEST_P (FreqToXTest, LogarithmicOverThreeDecadesBothWays)
{
    // The axis starts at x 20 and gives each decade 580 / 3 = 193.33 px. For 120 Hz, log10 (120 /
    // 20) = 0.778, and 0.778 * 193.33 + 20 = 170.44.
    EXPECT_NEAR (editor->freqToX (GetParam().freq), GetParam().x, 0.01f);
    // The tolerance is relative because equal steps in x are equal ratios in frequency. The x
    // figures are rounded to 0.01 px, and half of that shifts the frequency by about 0.006 %,
    // inside the 0.01 % allowed.
    EXPECT_NEAR (editor->xToFreq (GetParam().x), GetParam().freq, GetParam().freq * 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (Figures, FreqToXTest,
                          ::testing::Values (FreqPosition { 20.0f, 20.0f }, FreqPosition { 120.0f, 170.44f },
                                             FreqPosition { 500.0f, 290.27f }, FreqPosition { 51.8589f, 100.0f },
                                             FreqPosition { 20000.0f, 600.0f }));

TEST_F (GeometryTest, GridFrequenciesRoundToTheirColumns)
{
    const std::pair<float, int> grid[] { { 50.0f, 97 },    { 100.0f, 155 },  { 200.0f, 213 },  { 500.0f, 290 },
                                         { 1000.0f, 348 }, { 2000.0f, 407 }, { 5000.0f, 484 }, { 10000.0f, 542 } };

    for (auto [freq, column] : grid)
        EXPECT_EQ (juce::roundToInt (editor->freqToX (freq)), column) << freq << " Hz";
}

TEST_F (GeometryTest, XToFreqStaysWithinTheAxis)
{
    // Left of the strip the result is exactly the lower limit, so it can be compared without a
    // tolerance. The right edge, 20 + 580 = 600, allows for float rounding.
    EXPECT_EQ (editor->xToFreq (19.0f), 20.0f);
    EXPECT_EQ (editor->xToFreq (-500.0f), 20.0f);
    EXPECT_FLOAT_EQ (editor->xToFreq (600.0f), 20000.0f);
    EXPECT_FLOAT_EQ (editor->xToFreq (2000.0f), 20000.0f);
}

// The stereo region (right of the crossover) is at least 309 px wide over the
// whole crossover range, and "MONO" needs more than 46 px, above about 34.59 Hz.
TEST_F (GeometryTest, RegionWidthsOverTheCrossoverRange)
{
    // 500 Hz lies at 290.27, which leaves 309.73 px to the right edge. The lower the crossover,
    // the wider this region, so the top of the range is the narrowest case.
    EXPECT_GE (600.0f - editor->freqToX (500.0f), 309.0f);
    EXPECT_NEAR (editor->xToFreq (66.0f), 34.59f, 0.01f);
}

} // namespace sumfloor::test
