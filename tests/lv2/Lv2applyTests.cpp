// The built Sumfloor.lv2 in lv2apply (from lilv-utils), a host that speaks only
// audio and control ports: it connects no event ports, gives the plug-in no
// features, and sets the controls it is given by their symbols. At each setting
// the file it writes must equal sumfloor-render's, sample for sample; with the
// host's enabled switch at 0, it must equal the input.

#include "RenderedAudio.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace sumfloor::lv2;

constexpr double sampleRate = 48000.0;

// The signal starts at its first sample, so that it shows a glide from the
// defaults to the ports' values where the renderer starts at its settings.
constexpr int silentSamples = 0, signalSamples = 48000;

juce::StringArray controls (const Settings& settings)
{
    return { "-c", "freq",   juce::String (settings.freq),
             "-c", "slope",  juce::String (settings.slopeDb == 12 ? 0 : settings.slopeDb == 24 ? 1 : 2),
             "-c", "width",  juce::String (settings.width),
             "-c", "listen", settings.listen ? "1" : "0" };
}

// lv2apply's output for the input with the given controls; fails the calling
// test when it does not run to its end.
std::optional<juce::AudioBuffer<float>> applyWithLv2apply (const juce::File& input, const juce::StringArray& controlArguments)
{
    const juce::TemporaryFile output (".wav");
    juce::StringArray command { "env", juce::String ("LV2_PATH=") + SUMFLOOR_LV2_FOLDER, SUMFLOOR_LV2APPLY,
                                "-i", input.getFullPathName(), "-o", output.getFile().getFullPathName() };
    command.addArray (controlArguments);
    command.add (SUMFLOOR_LV2_URI);

    juce::ChildProcess host;

    if (! host.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "cannot start " << SUMFLOOR_LV2APPLY;
        return std::nullopt;
    }

    const auto messages = host.readAllProcessOutput();

    if (! host.waitForProcessToFinish (60000) || host.getExitCode() != 0)
    {
        ADD_FAILURE() << command.joinIntoString (" ") << " failed: " << messages;
        return std::nullopt;
    }

    auto applied = readWav (output.getFile());

    if (! applied)
        ADD_FAILURE() << "cannot read lv2apply's output: " << messages;

    return applied;
}

struct Lv2apply : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE (writeWav (input.getFile(), signal, sampleRate)); }

    const juce::AudioBuffer<float> signal = testSignal (sampleRate, silentSamples, signalSamples);
    const juce::TemporaryFile input { ".wav" };
};

TEST_F (Lv2apply, AtEachSettingEqualsTheRenderer)
{
    for (const auto& settings : comparedSettings)
    {
        SCOPED_TRACE (settings.name);
        const auto applied = applyWithLv2apply (input.getFile(), controls (settings));
        const auto rendered = renderWithTheRenderer (input.getFile(), settings);
        ASSERT_TRUE (applied.has_value() && rendered.has_value());
        EXPECT_EQ (differingSamples (*applied, *rendered, 0), 0);
        EXPECT_GT (differingSamples (*applied, signal, 0), signalSamples / 2) << "the plug-in left the audio as it was";
    }
}

TEST_F (Lv2apply, WithTheHostsEnabledSwitchOffGivesTheInputBack)
{
    auto arguments = controls (comparedSettings[1]);
    arguments.addArray ({ "-c", "enabled", "0" });
    const auto applied = applyWithLv2apply (input.getFile(), arguments);
    ASSERT_TRUE (applied.has_value());
    EXPECT_EQ (differingSamples (*applied, signal, 0), 0);
}

} // namespace
