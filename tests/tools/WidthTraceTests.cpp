// The renderer's trace of the low-band width: the ticks of the editor's meter
// timer replayed against the blocks of a file, checked against the editor itself.

#include "WidthTrace.h"

#include "editor/SumfloorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using sumfloor::render::WidthReadings;
using sumfloor::render::WidthTrace;

// The plug-in's editor on a processor of its own, its timer driven by hand: what
// its meters show after each tick that loaded the readings published before it.
class EditorMeters
{
public:
    WidthReadings tick (WidthReadings published)
    {
        processor.widthBelowIn.store (published.in);
        processor.widthBelowOut.store (published.out);
        editor->timerCallback();
        return editor->getShownWidths();
    }

private:
    const juce::ScopedJuceInitialiser_GUI gui; // makes this thread the message thread
    SumfloorProcessor processor;
    const std::unique_ptr<SumfloorEditor> editor { dynamic_cast<SumfloorEditor*> (processor.createEditorIfNeeded()) };
};

struct TraceCase
{
    const char* name;
    int blockSize;
    int length;
    std::vector<float> loaded; // what each tick loads: the number of the last block done by then
};

void PrintTo (const TraceCase& testCase, std::ostream* stream) { *stream << testCase.name; }

class Trace : public ::testing::TestWithParam<TraceCase> {};

// At 48 kHz a tick falls every 2400 samples. Block n (from 1) publishes n as the
// input reading and 2n as the output reading when it ends; a tick loads what
// the last block that ended at or before it published, and the trace holds
// what the editor's meters show after the same ticks.
TEST_P (Trace, TicksLoadTheLastPublishedReadings)
{
    const auto& testCase = GetParam();
    WidthTrace trace (48000.0);

    for (int end = testCase.blockSize, n = 1; end - testCase.blockSize < testCase.length; end += testCase.blockSize, ++n)
        trace.blockPublished (std::min (end, testCase.length), { (float) n, 2.0f * (float) n });

    trace.finish (testCase.length);

    EditorMeters editor;
    ASSERT_EQ (trace.shown().size(), testCase.loaded.size());

    for (size_t i = 0; i < testCase.loaded.size(); ++i)
    {
        const auto block = testCase.loaded[i];
        const auto expected = editor.tick ({ block, 2.0f * block });
        EXPECT_EQ (trace.shown()[i].in, expected.in) << "tick " << i + 1;
        EXPECT_EQ (trace.shown()[i].out, expected.out) << "tick " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P (WidthTrace, Trace, ::testing::Values (
    TraceCase { "BlocksBetweenTicks", 1000, 10000, { 2, 4, 7, 9 } },
    TraceCase { "BlocksEndingOnTicks", 2400, 9600, { 1, 2, 3, 4 } },
    TraceCase { "BlocksLongerThanTicks", 5000, 12000, { 0, 0, 1, 1, 3 } },
    TraceCase { "ShorterThanATick", 512, 2000, {} }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

} // namespace
