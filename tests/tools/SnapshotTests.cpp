// sumfloor-snapshot run as scripts/build runs it: the editor's picture at scale 1
// and at 200 %, as a high-density screen shows it, each of the scaled size with
// every probe at its scaled place; the picture the README shows; and the refusal
// of a scale outside 1 to 4.

#include "PaintedEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

namespace
{
using namespace sumfloor::host;

// Runs the tool with the arguments; its exit code, or -1 when it did not end within a minute.
int runSnapshot (const juce::StringArray& arguments)
{
    juce::StringArray command { SUMFLOOR_SNAPSHOT };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
        || ! process.waitForProcessToFinish (60000))
        return -1;

    return (int) process.getExitCode();
}

struct PictureCase
{
    float scale; // 1 is the default, given by no --scale
    int width, height;
};

struct SnapshotTest : ::testing::TestWithParam<PictureCase>
{
    juce::TemporaryFile picture { ".png" };
};

void expectTheEditorAt (const juce::Image& image, float scale, int width, int height)
{
    ASSERT_EQ (image.getWidth(), width);
    ASSERT_EQ (image.getHeight(), height);
    EXPECT_EQ (probesFailed (image, scale), "");
}

TEST_P (SnapshotTest, WritesTheEditorAtTheScaledSizeWithTheProbesAtTheirPlaces)
{
    const auto [scale, width, height] = GetParam();
    juce::StringArray arguments;

    if (scale != 1.0f)
        arguments.addArray ({ "--scale", juce::String (scale) });

    arguments.add (picture.getFile().getFullPathName());
    ASSERT_EQ (runSnapshot (arguments), 0);
    expectTheEditorAt (juce::ImageFileFormat::loadFrom (picture.getFile()), scale, width, height);
}

INSTANTIATE_TEST_SUITE_P (Scales, SnapshotTest,
                          ::testing::Values (PictureCase { 1.0f, 620, 314 }, PictureCase { 2.0f, 1240, 628 }));

TEST (ReadmePicture, IsTheEditorAtTwoHundredPercent)
{
    expectTheEditorAt (juce::ImageFileFormat::loadFrom (juce::File (SUMFLOOR_README_PICTURE)), 2.0f, 1240, 628);
}

// The usage message and exit code 2, and no picture, for a scale that is no
// number from 1 to 4, or a missing one.
TEST (Snapshot, RefusesAScaleOutsideOneToFour)
{
    for (const auto* scale : { "0.5", "4.5", "-2", "two", "1e1", "" })
    {
        SCOPED_TRACE (scale);
        juce::TemporaryFile picture { ".png" };
        EXPECT_EQ (runSnapshot ({ "--scale", scale, picture.getFile().getFullPathName() }), 2);
        EXPECT_FALSE (picture.getFile().exists());
    }

    EXPECT_EQ (runSnapshot ({ "--scale" }), 2);
}

} // namespace
