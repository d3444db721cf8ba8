// The LV2 plug-in's editor as an LV2 host shows it: JUCE's LV2 hosting layer
// embeds the plug-in's X11 UI in the host's window, and passes the UI the scale
// of a high-density screen as its ui:scaleFactor option. The server's window tree
// is read back over a connection of its own. (This layer shows the editor black
// on an X server without a compositor, so only the windows' sizes are read here;
// jalv's window test reads the pixels.)
//
// Run under an X server of its own (tests/host/run-with-xvfb.sh).

#include "../host/ContentScales.h"
#include "../host/HostWindow.h"
#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iterator>
#include <vector>

namespace
{
using namespace sumfloor::host;

// Long enough for a loaded machine; a window in place ends the wait at once.
constexpr double embeddingDeadlineMs = 20000.0;

// The host's content window, the host layer's embedding window and the plug-in's
// own are in place below the host's, each of the size.
bool isEmbeddedAtSize (const std::vector<juce::Rectangle<int>>& windows, int width, int height)
{
    return windows.size() >= 3
        && std::all_of (windows.begin(), windows.end(), [&] (auto r) { return r.getWidth() == width && r.getHeight() == height; });
}

bool isEmbeddedAtTheEditorsSize (const std::vector<juce::Rectangle<int>>& windows)
{
    return isEmbeddedAtSize (windows, editorWidth, editorHeight);
}

// Runs the message loop until the plug-in's window is in place below the host's,
// at the size; the windows found last when the deadline passes first.
std::vector<juce::Rectangle<int>> waitForEmbedding (const ScreenReader& x, const HostWindow& host,
                                                    int width = editorWidth, int height = editorHeight)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + embeddingDeadlineMs;

    for (;;)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        auto windows = windowsBelow (x, host);

        if (isEmbeddedAtSize (windows, width, height) || juce::Time::getMillisecondCounterHiRes() > deadline)
            return windows;
    }
}

struct Lv2Window : EditorWindowTest
{
    Lv2Window() : EditorWindowTest ([] { return sumfloor::lv2::createHostedInstance(); }) {}
};

TEST_F (Lv2Window, EditorOpensInARealWindowWithThePluginsWindowEmbeddedAtItsFixedSize)
{
    showEditor (*hosted, [&] (HostWindow& host)
    {
        const auto windows = waitForEmbedding (x, host);
        EXPECT_GE (windows.size(), 3u);
        EXPECT_TRUE (std::all_of (windows.begin(), windows.end(), isEditorSized));
    });
}

TEST_F (Lv2Window, EditorOpensAndClosesRepeatedly)
{
    constexpr int openings = 8;
    const auto embedded = showEditorRepeatedly (*hosted, openings, [&] (const HostWindow& host)
                                                { return isEmbeddedAtTheEditorsSize (waitForEmbedding (x, host)); });
    EXPECT_EQ (embedded, openings);
}

// The hosted parameters by name, with the ranges the description declares, in
// port order.
struct DeclaredParameter
{
    const char* name;
    float minimum, maximum;
};

constexpr DeclaredParameter declaredParameters[] { { "Sumfloor", 20.0f, 500.0f }, { "Slope", 0.0f, 2.0f },
                                                   { "Width above", 0.0f, 200.0f }, { "Listen to removed", 0.0f, 1.0f } };

// The hosted parameters' plain values, over the ranges the description declares.
std::vector<float> hostedPlainValues (juce::AudioPluginInstance& hosted)
{
    std::vector<float> values;

    for (const auto& declared : declaredParameters)
    {
        auto* parameter = sumfloor::lv2::parameterNamed (hosted, declared.name);
        values.push_back (parameter == nullptr ? -1.0f
                                               : declared.minimum + (declared.maximum - declared.minimum) * parameter->getValue());
    }

    return values;
}

// Sets the hosted parameters to the plain values, in port order.
void setHostedPlainValues (juce::AudioPluginInstance& hosted, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size() && i < std::size (declaredParameters); ++i)
        if (auto* parameter = sumfloor::lv2::parameterNamed (hosted, declaredParameters[i].name))
            sumfloor::lv2::setPlainValue (*parameter, declaredParameters[i].minimum, declaredParameters[i].maximum, values[i]);
}

bool areNear (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (float x, float y) { return std::abs (x - y) < 1.0e-3f; });
}

// A state restored while the editor is open, with the ports at their defaults
// (as a session saved before the ports existed restores): the processor takes
// the state's values, and the UI writes them to the host's ports, so that the
// host's own parameters show them once it has run a block.
TEST_F (Lv2Window, TheUiWritesTheProcessorsValuesToTheHostsPorts)
{
    constexpr int blockSize = 512;
    const auto moved = sumfloor::lv2::createHostedInstance();
    ASSERT_NE (moved, nullptr);
    const std::vector<float> chosen { 250.0f, 2.0f, 150.0f, 1.0f };
    const auto movedValues = [&]
    {
        juce::MemoryBlock state;
        moved->prepareToPlay (48000.0, blockSize);
        setHostedPlainValues (*moved, chosen);

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        audio.clear();
        moved->processBlock (audio, midi);
        moved->getStateInformation (state);
        return sumfloor::lv2::processorBlob (state);
    }();
    ASSERT_GT (movedValues.getSize(), 0u);

    hosted->prepareToPlay (48000.0, blockSize);
    juce::MemoryBlock atDefaults;
    hosted->getStateInformation (atDefaults);
    const auto restored = sumfloor::lv2::hostStateCarrying (atDefaults, movedValues);

    showEditor (*hosted, [&] (HostWindow& host)
    {
        ASSERT_TRUE (isEmbeddedAtTheEditorsSize (waitForEmbedding (x, host)));
        hosted->setStateInformation (restored.getData(), (int) restored.getSize());

        juce::AudioBuffer<float> audio (2, blockSize);
        juce::MidiBuffer midi;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + embeddingDeadlineMs;

        while (! areNear (hostedPlainValues (*hosted), chosen) && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
            audio.clear();
            hosted->processBlock (audio, midi);
        }

        EXPECT_TRUE (areNear (hostedPlainValues (*hosted), chosen));
    });
}

// The plug-in's own values, read from the blob of the state its host saves: the
// processor's XML, its parameters by ID.
std::vector<float> pluginsPlainValues (juce::AudioPluginInstance& hosted)
{
    juce::MemoryBlock state;
    hosted.getStateInformation (state);
    const auto blob = sumfloor::lv2::processorBlob (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    std::vector<float> values;

    for (const auto* id : { "freq", "slope", "width", "listen" })
    {
        const auto* parameter = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
        values.push_back (parameter != nullptr ? (float) parameter->getDoubleAttribute ("value") : -1.0f);
    }

    return values;
}

// The host's parameters that change from here on: in JUCE's host layer, the
// UI's writes to the ports.
struct WritesFromTheUi : juce::AudioProcessorParameter::Listener
{
    explicit WritesFromTheUi (juce::AudioPluginInstance& hostedIn) : hosted (hostedIn)
    {
        for (auto* parameter : hosted.getParameters())
            parameter->addListener (this);
    }

    ~WritesFromTheUi() override
    {
        for (auto* parameter : hosted.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int, float) override { ++count; }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& hosted;
    std::atomic<int> count { 0 };
};

// The host's parameters moved while the editor is open and no block runs (as
// Audacity's dialog sets its controls): the host tells the UI of the ports'
// values, and the plug-in takes them at once, so its editor shows them, and
// writes nothing back.
TEST_F (Lv2Window, TheHostsValuesReachTheProcessorThroughTheUiWithoutARun)
{
    const std::vector<float> chosen { 250.0f, 2.0f, 150.0f, 1.0f };
    hosted->prepareToPlay (48000.0, 512);

    showEditor (*hosted, [&] (HostWindow& host)
    {
        ASSERT_TRUE (isEmbeddedAtTheEditorsSize (waitForEmbedding (x, host)));
        ASSERT_FALSE (areNear (pluginsPlainValues (*hosted), chosen));

        setHostedPlainValues (*hosted, chosen);

        WritesFromTheUi writes (*hosted);
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + embeddingDeadlineMs;

        while (! areNear (pluginsPlainValues (*hosted), chosen) && juce::Time::getMillisecondCounterHiRes() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

        EXPECT_TRUE (areNear (pluginsPlainValues (*hosted), chosen));

        // The host layer takes what the UI wrote at its next blocks.
        juce::AudioBuffer<float> audio (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 10; ++block)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            audio.clear();
            hosted->processBlock (audio, midi);
        }

        EXPECT_EQ (writes.count, 0) << "the UI wrote the host's values back to it";
    });
}

struct Lv2ScaledWindow : Lv2Window, ::testing::WithParamInterface<ContentScale>
{
};

// The host's editor passes the scale on to the UI it embeds (setOptions with
// ui:scaleFactor); the UI scales the editor and asks the host (ui:resize) for a
// window of the scaled size, which every window of the embedding then has.
TEST_P (Lv2ScaledWindow, ThePluginsWindowTakesTheHostsScaleAndIsSizedFromIt)
{
    const auto [scale, width, height] = GetParam();

    showEditor (*hosted, [&] (HostWindow& host)
    {
        ASSERT_TRUE (isEmbeddedAtTheEditorsSize (waitForEmbedding (x, host)));
        host.editor.setScaleFactor (scale);

        const auto windows = waitForEmbedding (x, host, width, height);
        EXPECT_GE (windows.size(), 3u);

        for (const auto& window : windows)
        {
            EXPECT_EQ (window.getWidth(), width);
            EXPECT_EQ (window.getHeight(), height);
        }
    });
}

INSTANTIATE_TEST_SUITE_P (Scales, Lv2ScaledWindow, ::testing::ValuesIn (highDensityScales));

} // namespace
