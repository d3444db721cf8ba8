// The editor of the built VST3 bundle at the content scales a host gives it on
// high-density screens, through the raw VST3 interfaces: a host with a window of
// its own attaches the editor's view at scale 1, then calls the view's
// IPlugViewContentScaleSupport::setContentScaleFactor. The view must report the
// scaled size and ask the host's frame for it, and the window read back from the
// screen must show every probe at its scaled place. At 2 the editor must be
// drawn anew at the device resolution, not enlarged from its 1x picture. A host
// that gives no scale gets the editor at the density of the window it embeds it
// in: on Windows the monitor's (200 % in a Wine prefix whose LogPixels are 192,
// where the test runs with SUMFLOOR_SCREEN_SCALE=2); on Linux, where a window has
// no density of its own, 1.
//
// Built for Linux and for Windows (tests/windows), and run under an X server of
// its own (run-with-xvfb.sh). With the environment variable
// SUMFLOOR_SCALED_SCREENSHOTS set to a folder, the captures and the two upscales
// that the sharpness test compares are also written there as PNGs.

#include "ContentScales.h"
#include "HostWindow.h"
#include "PaintedEditor.h"
#include "RawEditorView.h"
#include "ScreenReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>

namespace
{
using namespace sumfloor::host;

// Long enough for a loaded machine; a window that has painted ends the wait at once.
constexpr int paintDeadlineMs = 20000;

// The editor in a host's bare window, driven through the raw view.
struct ScaledEditorTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE (x.isConnected()) << "no screen to read: run under run-with-xvfb.sh";
        ASSERT_EQ (module.problem, "");
        ASSERT_EQ (hosted.problem, "");
        ASSERT_TRUE (window.isOpen());
        ASSERT_TRUE (hosted.attachTo (window, frame));
    }

    // Runs the host's loop until the window shows the editor painted at the scale
    // (or the deadline passes), and a little longer, so that anything still
    // pending is painted too; then what the window shows.
    juce::Image waitForPaint (float scale, int width, int height)
    {
        for (int waited = 0; waited < paintDeadlineMs; waited += 20)
        {
            frame.runFor (20);

            if (showsThePaintedEditor (x.capture (window.handle(), width, height), scale))
                break;
        }

        frame.runFor (100);
        return x.capture (window.handle(), width, height);
    }

    juce::Image showAtScale (float scale)
    {
        EXPECT_EQ (hosted.scaling->setContentScaleFactor (scale), Steinberg::kResultTrue);
        const auto size = hosted.size();
        return waitForPaint (scale, size.getWidth(), size.getHeight());
    }

    // The view is removed from the frame and the window, and released, before
    // either of them goes, and the module is left last.
    ScreenReader x;
    Vst3Module module { SUMFLOOR_VST3_MODULE };
    BareHostWindow window { editorWidth, editorHeight };
    HostFrame frame { window };
    RawEditorView hosted { module };
};

void saveIfAsked (const juce::Image& image, const char* name)
{
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUMFLOOR_SCALED_SCREENSHOTS", {});

    if (folder.isEmpty())
        return;

    auto file = juce::File (folder).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

struct ScaledSizeTest : ScaledEditorTest, ::testing::WithParamInterface<ContentScale>
{
};

TEST_P (ScaledSizeTest, ReportsTheScaledSizeAndShowsTheProbesAtTheirScaledPlaces)
{
    const auto [scale, width, height] = GetParam();
    ASSERT_TRUE (showsThePaintedEditor (waitForPaint (1.0f, editorWidth, editorHeight)));

    const auto shown = showAtScale (scale);
    const auto size = hosted.size();
    EXPECT_EQ (size.getWidth(), width);
    EXPECT_EQ (size.getHeight(), height);
    EXPECT_EQ (frame.requestedSize.getWidth(), width);
    EXPECT_EQ (frame.requestedSize.getHeight(), height);

    saveIfAsked (shown, ("editor-at-" + std::to_string (scale) + ".png").c_str());
    EXPECT_EQ (probesFailed (shown, scale), "");

    // The last device row and column are the editor's own, not the host's black.
    EXPECT_TRUE (isColour (shown, width - 1, height - 1, background));
}

INSTANTIATE_TEST_SUITE_P (Scales, ScaledSizeTest, ::testing::ValuesIn (highDensityScales));

// The scale of the screen the test runs on, that SUMFLOOR_SCREEN_SCALE gives
// (1 when it gives none), with the editor's size in device pixels there.
ContentScale screenScale()
{
    const auto given = juce::SystemStats::getEnvironmentVariable ("SUMFLOOR_SCREEN_SCALE", "1").getFloatValue();

    for (const auto& scaled : highDensityScales)
        if (scaled.scale == given)
            return scaled;

    return { 1.0f, editorWidth, editorHeight };
}

TEST_F (ScaledEditorTest, WithoutAHostsScaleTheEditorHasTheDensityOfItsWindow)
{
    const auto [scale, width, height] = screenScale();
    std::cout << "[ figures  ] the screen's scale: " << scale << "\n";
    const auto shown = waitForPaint (scale, width, height);
    saveIfAsked (shown, "editor-at-the-screens-scale.png");

    const auto size = hosted.size();
    EXPECT_EQ (size.getWidth(), width);
    EXPECT_EQ (size.getHeight(), height);
    EXPECT_EQ (probesFailed (shown, scale), "");
    EXPECT_TRUE (isColour (shown, width - 1, height - 1, background));
}

//==============================================================================
// The sharpness of a picture of the editor at 2, in three parts, each measured
// on the pixels' coverage: how far each lies from the background towards the
// colour drawn over it (by the green channel, which differs most).
float coverage (const juce::Image& image, int x, int y, juce::Colour under, juce::Colour ink)
{
    const auto span = (float) ink.getGreen() - (float) under.getGreen();
    return ((float) image.getPixelAt (x, y).getGreen() - (float) under.getGreen()) / span;
}

bool isPartlyCovered (float c) { return c > 0.02f && c < 0.98f; }

// The crossover marker's bar across the device row through logical y 114, below
// the strip, where it stands over the background alone: its width as the sum of
// the coverage, and how many pixels of the row it covers in part.
struct MarkerRow
{
    float width = 0.0f;
    int partlyCovered = 0;
};

MarkerRow markerRow (const juce::Image& image, float scale)
{
    MarkerRow row;
    const auto y = devicePixel (0, 114, scale).y;

    for (auto x = (int) (160.0f * scale); x < (int) (182.0f * scale); ++x)
    {
        const auto c = coverage (image, x, y, background, text);
        row.width += c;
        row.partlyCovered += isPartlyCovered (c) ? 1 : 0;
    }

    return row;
}

// The share of the pixels an ink touches (more than 10 %) in a logical area that
// it covers only in part (10 % to 90 %): its drawn edges' fringe. A shape drawn at
// twice the resolution has twice the length of edge around four times the pixels,
// so the share falls to about half; a picture enlarged from 1x keeps the share of
// its source (nearest neighbour) or widens the fringe (bilinear).
float fringeShare (const juce::Image& image, juce::Rectangle<int> area, float scale, juce::Colour ink)
{
    const auto device = area.toFloat().transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer();
    int touched = 0, fringe = 0;

    for (int y = device.getY(); y < device.getBottom(); ++y)
        for (int x = device.getX(); x < device.getRight(); ++x)
        {
            const auto c = coverage (image, x, y, background, ink);
            touched += c > 0.1f ? 1 : 0;
            fringe += c > 0.1f && c < 0.9f ? 1 : 0;
        }

    return touched > 0 ? (float) fringe / (float) touched : 1.0f;
}

// The title "Sumfloor" and the start of the crossover knob's value arc, each on
// the plain background.
const juce::Rectangle<int> titleArea { 20, 12, 100, 26 };
const juce::Rectangle<int> arcStartArea { 42, 226, 12, 12 };

// The three parts of the measure: the marker 6 device pixels wide; its two edges
// as crisp as at 1x, each at most one device pixel covered in part; text and arcs
// with fringes of at most three quarters of the share they have at 1x.
struct Sharpness
{
    bool markerIsSixPixelsWide, markerEdgesAreCrisp, textIsAtDeviceResolution, arcsAreAtDeviceResolution;
};

Sharpness sharpnessAtTwo (const juce::Image& atTwo, const juce::Image& atOne)
{
    const auto marker = markerRow (atTwo, 2.0f);
    const auto title = fringeShare (atTwo, titleArea, 2.0f, text) / fringeShare (atOne, titleArea, 1.0f, text);
    const auto arc = fringeShare (atTwo, arcStartArea, 2.0f, accentOrange) / fringeShare (atOne, arcStartArea, 1.0f, accentOrange);
    std::cout << "[ figures  ] marker " << marker.width << " px wide, " << marker.partlyCovered
              << " px partly covered; fringe share against 1x: text " << title << ", arc " << arc << "\n";
    return { std::abs (marker.width - 6.0f) < 0.15f, marker.partlyCovered <= 2, title <= 0.75f, arc <= 0.75f };
}

// The 1x picture enlarged to twice its size by a bitmap scaler: each pixel
// repeated (nearest neighbour) or interpolated between the four nearest pixel
// centres (bilinear).
juce::Image nearestNeighbourUpscale (const juce::Image& source)
{
    juce::Image result (juce::Image::ARGB, source.getWidth() * 2, source.getHeight() * 2, false);

    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
            result.setPixelAt (x, y, source.getPixelAt (x / 2, y / 2));

    return result;
}

juce::Image bilinearUpscale (const juce::Image& source)
{
    juce::Image result (juce::Image::ARGB, source.getWidth() * 2, source.getHeight() * 2, false);
    const auto at = [&] (int x, int y)
    { return source.getPixelAt (juce::jlimit (0, source.getWidth() - 1, x), juce::jlimit (0, source.getHeight() - 1, y)); };

    for (int y = 0; y < result.getHeight(); ++y)
        for (int x = 0; x < result.getWidth(); ++x)
        {
            const auto u = ((float) x + 0.5f) / 2.0f - 0.5f, v = ((float) y + 0.5f) / 2.0f - 0.5f;
            const auto x0 = (int) std::floor (u), y0 = (int) std::floor (v);
            const auto fx = u - (float) x0, fy = v - (float) y0;
            const auto top = at (x0, y0).interpolatedWith (at (x0 + 1, y0), fx);
            const auto bottom = at (x0, y0 + 1).interpolatedWith (at (x0 + 1, y0 + 1), fx);
            result.setPixelAt (x, y, top.interpolatedWith (bottom, fy));
        }

    return result;
}

TEST_F (ScaledEditorTest, AtTwoTheEditorIsDrawnAnewNotEnlarged)
{
    const auto atOne = waitForPaint (1.0f, editorWidth, editorHeight);
    ASSERT_TRUE (showsThePaintedEditor (atOne));
    const auto atTwo = showAtScale (2.0f);
    ASSERT_TRUE (showsThePaintedEditor (atTwo, 2.0f));

    const auto nearest = nearestNeighbourUpscale (atOne);
    const auto bilinear = bilinearUpscale (atOne);
    saveIfAsked (atOne, "sharpness-1x.png");
    saveIfAsked (atTwo, "sharpness-2x.png");
    saveIfAsked (nearest, "sharpness-nearest.png");
    saveIfAsked (bilinear, "sharpness-bilinear.png");

    // The real drawing passes every part.
    const auto drawn = sharpnessAtTwo (atTwo, atOne);
    EXPECT_TRUE (drawn.markerIsSixPixelsWide);
    EXPECT_TRUE (drawn.markerEdgesAreCrisp);
    EXPECT_TRUE (drawn.textIsAtDeviceResolution);
    EXPECT_TRUE (drawn.arcsAreAtDeviceResolution);

    // Both enlargements keep the marker's width, and fail the rest: the nearest
    // neighbour doubles each partly covered edge pixel and keeps the 1x fringe
    // share; bilinear interpolation blurs every edge.
    for (const auto& [name, enlarged] : { std::pair { "nearest neighbour", nearest }, { "bilinear", bilinear } })
    {
        SCOPED_TRACE (name);
        const auto measured = sharpnessAtTwo (enlarged, atOne);
        EXPECT_TRUE (measured.markerIsSixPixelsWide);
        EXPECT_FALSE (measured.markerEdgesAreCrisp);
        EXPECT_FALSE (measured.textIsAtDeviceResolution);
        EXPECT_FALSE (measured.arcsAreAtDeviceResolution);
    }
}

} // namespace
