// The palette, the fonts and the look and feel: its twelve colours, the two
// darkened ones, the colours the controls end up with, and the knob's geometry
// recorded from drawRotarySlider.

#include "EditorFixture.h"
#include "TextlessGraphicsContext.h"

#include <cmath>
#include <vector>

namespace sumfloor::test
{
namespace
{
// A graphics context that keeps every filled path, transformed to its final
// place, with the colour it was filled with. Strokes and ellipses arrive here as
// filled paths too. Text is not recorded.
class RecordingContext : public TextlessGraphicsContext
{
public:
    struct Fill
    {
        juce::Colour colour;
        juce::Rectangle<float> bounds;
    };

    bool isVectorDevice() const override { return true; }
    void setOrigin (juce::Point<int>) override {}
    void addTransform (const juce::AffineTransform&) override {}
    bool clipToRectangle (const juce::Rectangle<int>&) override { return true; }
    bool clipToRectangleList (const juce::RectangleList<int>&) override { return true; }
    void excludeClipRectangle (const juce::Rectangle<int>&) override {}
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override {}
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override {}
    bool clipRegionIntersects (const juce::Rectangle<int>&) override { return true; }
    juce::Rectangle<int> getClipBounds() const override { return { -10000, -10000, 20000, 20000 }; }
    bool isClipEmpty() const override { return false; }
    void saveState() override {}
    void restoreState() override {}
    void beginTransparencyLayer (float) override {}
    void endTransparencyLayer() override {}
    void setFill (const juce::FillType& fill) override { colour = fill.colour; }
    void setOpacity (float) override {}
    void setInterpolationQuality (juce::Graphics::ResamplingQuality) override {}
    void fillRect (const juce::Rectangle<int>& area, bool) override { fills.push_back ({ colour, area.toFloat() }); }
    void fillRect (const juce::Rectangle<float>& area) override { fills.push_back ({ colour, area }); }
    void fillRectList (const juce::RectangleList<float>& list) override { fills.push_back ({ colour, list.getBounds() }); }
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        fills.push_back ({ colour, path.getBoundsTransformed (transform) });
    }
    void drawImage (const juce::Image&, const juce::AffineTransform&) override {}
    void drawLine (const juce::Line<float>&) override {}
    void setFont (const juce::Font& newFont) override { font = newFont; }
    const juce::Font& getFont() override { return font; }

    std::vector<Fill> fills;

private:
    juce::Colour colour;
    juce::Font font { makeFont (12.0f, false) };
};

constexpr auto pi = juce::MathConstants<float>::pi;

struct KnobDrawing
{
    RecordingContext::Fill track, valueArc, body, pointer;
};

// Draws a knob with the look and feel and returns what it filled, in drawing order.
std::vector<RecordingContext::Fill> recordKnob (juce::Rectangle<int> area, float proportion, float start = 1.2f * pi,
                                                float end = 2.8f * pi)
{
    SumfloorEditor::LookAndFeel lookAndFeel;
    juce::Slider slider;
    slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::accentOrange);

    RecordingContext context;
    juce::Graphics g { context };
    lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  proportion, start, end, slider);
    return context.fills;
}

// A knob of a usable size fills its track, value arc, body and pointer.
KnobDrawing drawKnob (juce::Rectangle<int> area, float proportion, float start = 1.2f * pi, float end = 2.8f * pi)
{
    auto fills = recordKnob (area, proportion, start, end);
    EXPECT_EQ (fills.size(), 4u);
    fills.resize (4);
    return { fills[0], fills[1], fills[2], fills[3] };
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * radius;
}

::testing::AssertionResult boundsNear (juce::Rectangle<float> actual, juce::Rectangle<float> expected, float tolerance)
{
    const auto near = [tolerance] (float a, float b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getX(), expected.getX()) && near (actual.getY(), expected.getY())
        && near (actual.getRight(), expected.getRight()) && near (actual.getBottom(), expected.getBottom()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "bounds " << actual.toString() << ", expected " << expected.toString();
}
} // namespace

TEST (PaletteTest, TenOpaqueColours)
{
    const std::pair<juce::Colour, juce::uint32> palette[] {
        { Palette::background, 0xff14161b }, { Palette::panel, 0xff1c1f26 },        { Palette::surface, 0xff252932 },
        { Palette::grid, 0xff2b303a },       { Palette::outline, 0xff3a404c },      { Palette::textDim, 0xff8a93a3 },
        { Palette::text, 0xffe6e9ef },       { Palette::accentOrange, 0xffff9f43 }, { Palette::accentBlue, 0xff39c6f4 },
        { Palette::accentRed, 0xffff6b6b }
    };

    for (auto [colour, argb] : palette)
        EXPECT_EQ (colour.getARGB(), argb);
}

TEST (FontTest, DefaultSansSerifAtTheHeightInBoldOrRegular)
{
    for (auto [height, bold, style] : { std::tuple { 20.0f, true, "Bold" }, { 11.5f, true, "Bold" },
                                        { 11.0f, false, "Regular" }, { 10.5f, false, "Regular" } })
    {
        const auto font = makeFont (height, bold);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_EQ (font.getTypefaceStyle(), style);
        EXPECT_FLOAT_EQ (font.getHeight(), height);
        EXPECT_EQ (font.isBold(), bold);
        EXPECT_FALSE (font.isItalic());
        EXPECT_FALSE (font.isUnderlined());
    }
}

// Without a display the framework still finds an installed sans-serif family for
// the default typeface and draws its glyphs.
TEST (FontTest, DefaultSansSerifResolvesToAnInstalledFont)
{
    for (auto bold : { false, true })
    {
        const auto font = makeFont (12.0f, bold);
        const auto typeface = font.getTypefacePtr();
        ASSERT_NE (typeface, nullptr);
        EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (typeface->getName())) << typeface->getName();
        EXPECT_EQ (typeface->getStyle().containsIgnoreCase ("Bold"), bold) << typeface->getStyle();

        juce::GlyphArrangement letter;
        letter.addLineOfText (font, "S", 0.0f, 0.0f);
        ASSERT_EQ (letter.getNumGlyphs(), 1);

        juce::Path outline;
        letter.getGlyph (0).createPath (outline);
        EXPECT_FALSE (outline.isEmpty());

        juce::GlyphArrangement name;
        name.addLineOfText (font, "Sumfloor", 0.0f, 0.0f);
        EXPECT_GT (name.getBoundingBox (0, -1, true).getWidth(), 20.0f);
    }
}

TEST (LookAndFeelTest, TwelveColourAssignments)
{
    const SumfloorEditor::LookAndFeel lookAndFeel;
    const std::pair<int, juce::uint32> assignments[] {
        { juce::ComboBox::backgroundColourId, 0xff252932 },
        { juce::ComboBox::outlineColourId, 0xff3a404c },
        { juce::ComboBox::textColourId, 0xffe6e9ef },
        { juce::PopupMenu::backgroundColourId, 0xff1c1f26 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff288dae },
        { juce::TextButton::buttonColourId, 0xff252932 },
        { juce::TextButton::buttonOnColourId, 0xffc47a33 },
        { juce::TextButton::textColourOffId, 0xffe6e9ef },
        { juce::TextButton::textColourOnId, 0xff14161b },
        { juce::Slider::textBoxTextColourId, 0xffe6e9ef },
        { juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { juce::Label::textColourId, 0xff8a93a3 },
    };

    for (auto [id, argb] : assignments)
        EXPECT_EQ (lookAndFeel.findColour (id).getARGB(), argb) << "colour id " << juce::String::toHexString (id);
}

// Darkening by a multiplies red, green and blue by 1 / (1 + a) and truncates:
// 57, 198, 244 by 1/1.4 give 40, 141, 174; 255, 159, 67 by 1/1.3 give 196, 122, 51.
TEST (LookAndFeelTest, DarkenedColoursChannelByChannel)
{
    const SumfloorEditor::LookAndFeel lookAndFeel;
    const auto highlight = lookAndFeel.findColour (juce::PopupMenu::highlightedBackgroundColourId);
    const auto buttonOn = lookAndFeel.findColour (juce::TextButton::buttonOnColourId);

    EXPECT_EQ (highlight.getRed(), 40);
    EXPECT_EQ (highlight.getGreen(), 141);
    EXPECT_EQ (highlight.getBlue(), 174);
    EXPECT_EQ (highlight.getAlpha(), 255);

    EXPECT_EQ (buttonOn.getRed(), 196);
    EXPECT_EQ (buttonOn.getGreen(), 122);
    EXPECT_EQ (buttonOn.getBlue(), 51);
    EXPECT_EQ (buttonOn.getAlpha(), 255);
}

TEST (LookAndFeelTest, UnsetColoursKeepTheDarkScheme)
{
    const SumfloorEditor::LookAndFeel lookAndFeel;
    const juce::LookAndFeel_V4 dark;

    for (int id : { (int) juce::Slider::rotarySliderOutlineColourId, (int) juce::Slider::thumbColourId,
                     (int) juce::TextEditor::backgroundColourId, (int) juce::PopupMenu::textColourId })
        EXPECT_EQ (lookAndFeel.findColour (id), dark.findColour (id));
}

class ControlColourTest : public EditorFixture
{
};

// The knobs' value boxes copy the slider text-box colours; the captions use the
// label colour; the knobs carry their accent colours themselves.
TEST_F (ControlColourTest, ControlsShowTheLookAndFeelColours)
{
    for (auto which : { Child::freqSlider, Child::widthSlider })
    {
        auto& knob = child<juce::Slider> (which);
        auto* box = dynamic_cast<juce::Label*> (knob.getChildComponent (0));
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->findColour (juce::Label::textColourId), Palette::text);
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colours::transparentBlack);
        EXPECT_EQ (&knob.getLookAndFeel(), &editor->getLookAndFeel());
        EXPECT_FALSE (knob.isColourSpecified (juce::Slider::textBoxTextColourId));
    }

    EXPECT_EQ (freqSlider().findColour (juce::Slider::rotarySliderFillColourId), Palette::accentOrange);
    EXPECT_EQ (widthSlider().findColour (juce::Slider::rotarySliderFillColourId), Palette::accentBlue);

    for (auto which : { Child::freqLabel, Child::widthLabel, Child::slopeLabel })
    {
        auto& caption = child<juce::Label> (which);
        EXPECT_EQ (caption.findColour (juce::Label::textColourId), Palette::textDim);
        EXPECT_EQ (caption.getFont(), makeFont (11.0f, true));
        EXPECT_EQ (caption.getJustificationType(), juce::Justification::centred);
    }

    EXPECT_EQ (child<juce::Label> (Child::freqLabel).getText(), "SUMFLOOR");
    EXPECT_EQ (child<juce::Label> (Child::widthLabel).getText(), "WIDTH ABOVE");
    EXPECT_EQ (child<juce::Label> (Child::slopeLabel).getText(), "SLOPE");
}

TEST_F (ControlColourTest, SlopeBoxListenButtonAndTooltips)
{
    ASSERT_EQ (slopeBox().getNumItems(), 3);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (slopeBox().getItemId (i), i + 1);

    EXPECT_EQ (slopeBox().getItemText (0), "12 dB/oct");
    EXPECT_EQ (slopeBox().getItemText (2), "48 dB/oct");
    EXPECT_EQ (listenButton().getButtonText(), "Listen");
    EXPECT_EQ (listenButton().getName(), "Listen");
    EXPECT_TRUE (listenButton().getClickingTogglesState());

    EXPECT_EQ (freqSlider().getTooltip(), "Everything below this frequency becomes mono");
    EXPECT_EQ (widthSlider().getTooltip(), "Stereo width of everything above the crossover (100% = unchanged)");
    EXPECT_EQ (listenButton().getTooltip(), "Solo the low stereo content that's being removed");
    EXPECT_EQ (freqSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (freqSlider().getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (freqSlider().getTextBoxWidth(), 90);
    EXPECT_EQ (freqSlider().getTextBoxHeight(), 20);

    const auto rotary = freqSlider().getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 1.2f * pi);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 2.8f * pi);
}

// A click on a knob's value box opens it for typing, and a value typed there
// and confirmed sets the knob's parameter, as the host sees it.
TEST_F (ControlColourTest, TypedValueInAKnobsBoxSetsItsParameter)
{
    for (auto [which, id, typed, plain] : { std::tuple { Child::freqSlider, params::freq::id, "250", 250.0f },
                                            { Child::widthSlider, params::width::id, "35", 35.0f } })
    {
        auto* box = dynamic_cast<juce::Label*> (child<juce::Slider> (which).getChildComponent (0));
        ASSERT_NE (box, nullptr);

        // A click reaches a label only through a window on the screen, which
        // these tests do not open; the box says what a click would do.
        EXPECT_TRUE (box->isEditableOnSingleClick()) << id << ": a click would not open the box for typing";
        box->showEditor();
        auto* typing = box->getCurrentTextEditor();
        ASSERT_NE (typing, nullptr) << id;
        typing->setText (typed);
        box->hideEditor (false);

        EXPECT_NEAR (rawValue (processor, id), plain, 1.0e-3f) << id;
    }
}

// A 130 x 110 area: r 49 around (65, 55), arc radius 46 stroked 4 wide, body of
// diameter 68.6, pointer from 15.68 to 33.32 px above the centre at mid-range.
TEST (KnobGeometryTest, KnobAreaOf130By110)
{
    const auto knob = drawKnob ({ 0, 0, 130, 110 }, 0.5f);
    const juce::Point<float> centre { 65.0f, 55.0f };

    EXPECT_EQ (knob.track.colour, Palette::outline);
    EXPECT_EQ (knob.valueArc.colour, Palette::accentOrange);
    EXPECT_EQ (knob.body.colour, Palette::surface);
    EXPECT_EQ (knob.pointer.colour, Palette::text);

    const auto trackBottom = onCircle (centre, 46.0f, 1.2f * pi).y + 2.0f;
    EXPECT_TRUE (boundsNear (knob.track.bounds, { 65.0f - 48.0f, 55.0f - 48.0f, 96.0f, trackBottom - 7.0f }, 0.3f));
    // Half the track, ending straight up with its round cap.
    EXPECT_TRUE (boundsNear (knob.valueArc.bounds, { 65.0f - 48.0f, 55.0f - 48.0f, 50.0f, trackBottom - 7.0f }, 0.3f));
    EXPECT_TRUE (boundsNear (knob.body.bounds, { 65.0f - 34.3f, 55.0f - 34.3f, 68.6f, 68.6f }, 1.0e-3f));
    EXPECT_TRUE (boundsNear (knob.pointer.bounds, { 63.0f, 55.0f - 33.32f, 4.0f, 17.64f }, 1.0e-3f));
}

TEST (KnobGeometryTest, ValueArcRunsFromTheStartToTheValue)
{
    const juce::Point<float> centre { 65.0f, 55.0f };
    const auto atMinimum = drawKnob ({ 0, 0, 130, 110 }, 0.0f);
    const auto start = onCircle (centre, 46.0f, 1.2f * pi);

    EXPECT_TRUE (boundsNear (atMinimum.valueArc.bounds, { start.x, start.y, 0.0f, 0.0f }, 0.3f))
        << "an empty arc at the start angle";

    const auto atMaximum = drawKnob ({ 0, 0, 130, 110 }, 1.0f);
    EXPECT_TRUE (boundsNear (atMaximum.valueArc.bounds, atMaximum.track.bounds, 1.0e-3f));
}

// Areas of 12 px or less in a dimension leave a radius of 0 at the centre of the
// area less 6 px on each side (that side's inset edge where it has no room)
// instead of negative bounds: the body and the pointer collapse onto that point
// and the arcs, of radius r - 3, draw nothing.
TEST (KnobGeometryTest, TinyAreaGivesZeroRadius)
{
    const std::pair<juce::Rectangle<int>, juce::Point<float>> cases[] {
        { { 10, 20, 12, 40 }, { 16.0f, 40.0f } },
        { { 10, 20, 8, 40 }, { 16.0f, 40.0f } },
        { { 10, 20, 40, 5 }, { 30.0f, 26.0f } },
    };

    for (const auto& [area, centre] : cases)
    {
        const auto fills = recordKnob (area, 0.5f);

        ASSERT_EQ (fills.size(), 2u) << area.toString();
        const auto& body = fills[0];
        const auto& pointer = fills[1];
        EXPECT_EQ (body.colour, Palette::surface);
        EXPECT_TRUE (boundsNear (body.bounds, { centre.x, centre.y, 0.0f, 0.0f }, 1.0e-4f)) << area.toString();
        EXPECT_EQ (pointer.colour, Palette::text);
        EXPECT_NEAR (pointer.bounds.getHeight(), 0.0f, 1.0e-4f) << area.toString();
        EXPECT_NEAR (pointer.bounds.getCentreX(), centre.x, 1.0e-4f) << area.toString();
        EXPECT_NEAR (pointer.bounds.getCentreY(), centre.y, 1.0e-4f) << area.toString();
    }
}

struct PointerCase
{
    float start, end, proportion, angle;
};

class PointerTest : public ::testing::TestWithParam<PointerCase>
{
};

// The pointer's middle lies half a radius from the centre in the direction of
// the value's angle, for any rotary range.
TEST_P (PointerTest, PointerSitsAtTheValueAngle)
{
    const auto [start, end, proportion, angle] = GetParam();
    const auto knob = drawKnob ({ 0, 0, 130, 110 }, proportion, start, end);
    const auto expected = onCircle ({ 65.0f, 55.0f }, 24.5f, angle);

    EXPECT_NEAR (knob.pointer.bounds.getCentreX(), expected.x, 1.0e-3f);
    EXPECT_NEAR (knob.pointer.bounds.getCentreY(), expected.y, 1.0e-3f);
}

INSTANTIATE_TEST_SUITE_P (
    Angles, PointerTest,
    ::testing::Values (PointerCase { 1.2f * pi, 2.8f * pi, 0.0f, 1.2f * pi }, // about seven o'clock
                       PointerCase { 1.2f * pi, 2.8f * pi, 1.0f, 2.8f * pi }, // about five o'clock
                       PointerCase { 1.2f * pi, 2.8f * pi, 0.5f, 2.0f * pi }, // straight up
                       PointerCase { 0.0f, pi, 0.5f, 0.5f * pi },
                       PointerCase { -pi, 0.0f, 0.25f, -0.75f * pi }));

} // namespace sumfloor::test
