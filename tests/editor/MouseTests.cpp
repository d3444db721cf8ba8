// Dragging the crossover on the strip: where presses hit, what the drag sets, and
// the change gestures that a host sees through a listener on the processor.

#include "EditorFixture.h"

namespace sumfloor::test
{
namespace
{
namespace params = sumfloor::params;
// Counts what a host hears about the crossover parameter (index 0).
struct HostRecorder : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        changes += index == 0 ? 1 : 0;
        otherChanges += index == 0 ? 0 : 1;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begins += index == 0 ? 1 : 0;
        // Latches once a crossover gesture opens while the change count is still zero; later
        // gestures can't clear it.
        beganBeforeAnyChange = beganBeforeAnyChange || (index == 0 && changes == 0);
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        ends += index == 0 ? 1 : 0;
        // Keeps the count as it stood at the latest gesture end. If it equals the final count, no
        // change arrived after the gesture closed.
        changesAtEnd = changes;
    }

    // changesAtEnd starts at -1 so that no gesture end at all can be told from an end that
    // followed zero changes.
    int changes = 0, otherChanges = 0, begins = 0, ends = 0, changesAtEnd = -1;
    bool beganBeforeAnyChange = false;
};
} // namespace

class MouseTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Registered after the base set-up, so nothing that happens there is counted.
        processor.addListener (&host);
    }

    void TearDown() override
    {
        // The processor keeps only a pointer to the recorder, so it has to be removed before this
        // fixture's members are destroyed.
        processor.removeListener (&host);
        EditorFixture::TearDown();
    }

    float freq() { return rawValue (processor, params::freq::id); }

    HostRecorder host;
};

TEST_F (MouseTest, PressAt100SetsAbout51Point86Hz)
{
    // The press alone sets the value, with no drag needed: 20 * 10^((100 - 20) * 3 / 580) = 51.86
    // Hz.
    press (100.0f, 84.0f);
    release (100.0f, 84.0f);

    EXPECT_NEAR (freq(), 51.86f, 0.01f);
    EXPECT_NEAR (freqSlider().getValue(), 51.86, 0.01);
}

TEST_F (MouseTest, DragsPastEitherEndClampToTheParameterRange)
{
    press (200.0f, 84.0f);
    drag (5.0f, 300.0f);
    EXPECT_EQ (freq(), 20.0f);

    drag (-200.0f, -50.0f);
    EXPECT_EQ (freq(), 20.0f);

    // x 295 is still on the strip but maps to about 529 Hz, so here the parameter's 500 Hz limit
    // applies and not the end of the axis. The drag also goes on working at heights outside the
    // strip.
    drag (295.0f, 84.0f);
    EXPECT_EQ (freq(), 500.0f);

    drag (900.0f, 0.0f);
    EXPECT_EQ (freq(), 500.0f);
    release (900.0f, 0.0f);
}

TEST_F (MouseTest, OneGestureBracketsAllChangesOfAPressOnTheStrip)
{
    press (100.0f, 84.0f);
    drag (120.0f, 90.0f);
    drag (140.0f, 200.0f);
    drag (160.0f, 20.0f);
    release (160.0f, 20.0f);

    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_TRUE (host.beganBeforeAnyChange);
    // One change for the press and one for each of the three drags, all at different x positions;
    // the release adds none.
    EXPECT_EQ (host.changes, 4);
    EXPECT_EQ (host.changesAtEnd, 4);
    EXPECT_EQ (host.otherChanges, 0);
    EXPECT_NEAR (freq(), editor->xToFreq (160.0f), 0.01f);
}

struct PressCase
{
    float x, y;
    bool hits;
};

class PressTest : public MouseTest, public ::testing::WithParamInterface<PressCase>
{
};

// The strip and 10 px above and below it take presses; elsewhere a press and the
// drag after it change nothing and start no gesture.
TEST_P (PressTest, OnlyPressesOnTheStripMoveTheCrossover)
{
    const auto [x, y, hits] = GetParam();
    press (x, y);
    // x 200 maps to about 171 Hz, well away from the 120 Hz expected after a miss, so a drag that
    // wrongly took hold would show.
    drag (200.0f, 84.0f);
    release (200.0f, 84.0f);

    EXPECT_EQ (host.begins, hits ? 1 : 0);
    EXPECT_EQ (host.ends, hits ? 1 : 0);

    if (hits)
        EXPECT_NEAR (freq(), editor->xToFreq (200.0f), 0.01f);
    else
        EXPECT_EQ (freq(), 120.0f);
}

// The accepted area runs from x 20 to 600 and y 46 to 122, with the left and top edges included
// and the right and bottom edges excluded. That is why 46 hits while 122 and 600 miss.
INSTANTIATE_TEST_SUITE_P (Positions, PressTest,
                          ::testing::Values (PressCase { 300.0f, 47.0f, true }, PressCase { 20.0f, 46.0f, true },
                                             PressCase { 599.5f, 121.5f, true }, PressCase { 300.0f, 45.9f, false },
                                             PressCase { 300.0f, 122.0f, false }, PressCase { 19.9f, 84.0f, false },
                                             PressCase { 600.0f, 84.0f, false }, PressCase { 500.0f, 200.0f, false }));

TEST_F (MouseTest, PressOffTheStripEndsAnEarlierDragWithoutAGesture)
{
    press (100.0f, 84.0f);
    release (100.0f, 84.0f);
    const auto afterFirst = freq();

    press (300.0f, 10.0f);
    // This drag crosses the strip, but its press at y 10 missed. If the first drag's state were
    // still active, the crossover would jump to 500 Hz.
    drag (400.0f, 84.0f);
    release (400.0f, 84.0f);

    EXPECT_EQ (freq(), afterFirst);
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
}

} // namespace sumfloor::test
