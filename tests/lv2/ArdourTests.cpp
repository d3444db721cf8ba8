// The built Sumfloor.lv2 in a real LV2 host that users run: Ardour's headless Lua
// interpreter (ardour7-lua, ardour8-lua, ...) makes a session with a stereo track
// that plays a test signal into the plug-in, sets the plug-in's parameters as
// Ardour shows them and exports the track's audio at each setting. Each export
// must equal the renderer's output for the unprocessed export at that setting,
// sample for sample, once aligned on the signal (Ardour's latency figures are not
// relied on for that).

#include "RenderedAudio.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
using namespace sumfloor::lv2;

const juce::File scripts { SUMFLOOR_ARDOUR_SCRIPTS };
const juce::String pluginUri { SUMFLOOR_LV2_URI };
const juce::String presetId { "6a0c3e2e-5b1f-4c1e-9f57-0d5e7c3a9b21" }; // in float-wav.preset
constexpr int silentSamples = 24000, exportedSamples = 96000; // the test signal starts after the silence
constexpr int largestLag = 4096;

juce::String exportName (int settingIndex)
{
    return "setting" + juce::String (settingIndex + 1);
}

int slopeIndex (int decibelsPerOctave)
{
    return decibelsPerOctave == 12 ? 0 : decibelsPerOctave == 24 ? 1 : 2;
}

// The variables export-settings.lua reads, then the script itself.
juce::String sessionScript (const juce::File& sessionDir, const juce::File& exportDir)
{
    juce::String lua;
    lua << "session_dir = " << sessionDir.getFullPathName().quoted() << "\n"
        << "export_dir = " << exportDir.getFullPathName().quoted() << "\n"
        << "plugin_uri = " << pluginUri.quoted() << "\n"
        << "preset_id = " << presetId.quoted() << "\n"
        << "length = " << exportedSamples << "\n"
        << "settings = {\n";

    for (int i = 0; i < (int) std::size (comparedSettings); ++i)
    {
        const auto& s = comparedSettings[i];
        lua << "  { name = " << exportName (i).quoted() << ", values = { freq = " << s.freq
            << ", slope = " << slopeIndex (s.slopeDb) << ", width = " << s.width << ", listen = " << (s.listen ? 1 : 0)
            << " } },\n";
    }

    lua << "}\n"
        << "dofile (" << scripts.getChildFile ("export-settings.lua").getFullPathName().quoted() << ")\n";
    return lua;
}

struct ArdourRun
{
    juce::File folder, exports;
    int exitCode = -1;
    juce::String output;

    ~ArdourRun() { folder.deleteRecursively(); }
};

// One session for the whole program: Ardour starts in seconds, not milliseconds.
std::unique_ptr<ArdourRun> runArdour()
{
    auto run = std::make_unique<ArdourRun>();
    run->folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("sumfloor-ardour", "");
    run->exports = run->folder.getChildFile ("exports");

    // A home of its own: Ardour's configuration with the test signal script and
    // the export preset, and no plug-ins but those on LV2_PATH.
    const juce::File interpreter { SUMFLOOR_ARDOUR_LUA };
    const auto home = run->folder.getChildFile ("home");
    const auto config = home.getChildFile (".config").getChildFile (interpreter.getFileName().upToLastOccurrenceOf ("-lua", false, false));

    if (! config.getChildFile ("scripts").createDirectory() || ! config.getChildFile ("export").createDirectory()
        || ! scripts.getChildFile ("test-signal.lua").copyFileTo (config.getChildFile ("scripts/sumfloor-test-signal.lua"))
        || ! scripts.getChildFile ("float-wav.preset").copyFileTo (config.getChildFile ("export/sumfloor-float-wav.preset")))
    {
        run->output = "cannot set up " + home.getFullPathName();
        return run;
    }

    run->exports.getChildFile ("unprocessed").createDirectory();

    for (int i = 0; i < (int) std::size (comparedSettings); ++i)
        run->exports.getChildFile (exportName (i)).createDirectory();

    const auto script = run->folder.getChildFile ("session.lua");
    script.replaceWithText (sessionScript (run->folder.getChildFile ("session"), run->exports));

    const juce::StringArray command { "env", "HOME=" + home.getFullPathName(), "LV2_PATH=" SUMFLOOR_LV2_FOLDER,
                                      interpreter.getFullPathName(), script.getFullPathName() };
    juce::ChildProcess ardour;

    if (! ardour.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run->output = "cannot start " + interpreter.getFullPathName();
        return run;
    }

    run->output = ardour.readAllProcessOutput();

    if (ardour.waitForProcessToFinish (180000))
        run->exitCode = (int) ardour.getExitCode();
    else
        ardour.kill();

    return run;
}

std::optional<juce::AudioBuffer<float>> exported (const ArdourRun& run, const juce::String& name)
{
    const auto file = run.exports.getChildFile (name).findChildFiles (juce::File::findFiles, false, "*.wav");
    return file.size() == 1 ? readWav (file[0]) : std::nullopt;
}

bool sampleEquals (const juce::AudioBuffer<float>& a, int i, const juce::AudioBuffer<float>& b, int j)
{
    return a.getSample (0, i) == b.getSample (0, j) && a.getSample (1, i) == b.getSample (1, j);
}

// The lags by which the export equals the expected audio over everything from the
// signal's start that both hold. A wrong lag fails within a few samples.
std::vector<int> matchingLags (const juce::AudioBuffer<float>& exportedAudio, const juce::AudioBuffer<float>& expected)
{
    std::vector<int> lags;

    for (int lag = -largestLag; lag <= largestLag; ++lag)
    {
        const auto first = juce::jmax (silentSamples, -lag);
        const auto end = juce::jmin (expected.getNumSamples(), exportedAudio.getNumSamples() - lag);
        bool equal = end - first > (exportedSamples - silentSamples) * 9 / 10;

        for (int i = first; equal && i < end; ++i)
            equal = sampleEquals (exportedAudio, i + lag, expected, i);

        if (equal)
            lags.push_back (lag);
    }

    return lags;
}

class ArdourSession : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { run = runArdour(); }
    static void TearDownTestSuite() { run.reset(); }

    static std::unique_ptr<ArdourRun> run;
};

std::unique_ptr<ArdourRun> ArdourSession::run;

TEST_F (ArdourSession, RunsTheSessionToTheEndAndExits)
{
    EXPECT_EQ (run->exitCode, 0) << run->output;
    EXPECT_TRUE (run->output.contains ("\ndone")) << run->output;
}

TEST_F (ArdourSession, ShowsTheFourParametersAsPropertyControls)
{
    juce::StringArray properties;

    for (const auto& line : juce::StringArray::fromLines (run->output))
        if (line.startsWith ("control 8 ")) // the script prints the type and the control's name
            properties.add (line.fromLastOccurrenceOf (" ", false, false));

    properties.sort (false);
    EXPECT_EQ (properties.joinIntoString (", "), "property-" + pluginUri + ":freq, property-" + pluginUri + ":listen, "
                                                  "property-" + pluginUri + ":slope, property-" + pluginUri + ":width")
        << run->output;
}

TEST_F (ArdourSession, EachExportEqualsTheRenderersOutputAtItsSetting)
{
    const auto unprocessed = exported (*run, "unprocessed");
    ASSERT_TRUE (unprocessed.has_value()) << run->output;
    ASSERT_EQ (unprocessed->getNumChannels(), 2);
    ASSERT_EQ (unprocessed->getNumSamples(), exportedSamples);

    // The renderer reads the unprocessed export as it is.
    const juce::TemporaryFile input (".wav");
    ASSERT_TRUE (writeWav (input.getFile(), *unprocessed, 48000.0));
    juce::AudioBuffer<float> silence (2, exportedSamples);
    silence.clear();
    EXPECT_GT (differingSamples (*unprocessed, silence, 0), (exportedSamples - silentSamples) * 9 / 10)
        << "the test signal is missing";

    for (int i = 0; i < (int) std::size (comparedSettings); ++i)
    {
        SCOPED_TRACE (comparedSettings[i].name);
        const auto processed = exported (*run, exportName (i));
        ASSERT_TRUE (processed.has_value());
        const auto expected = renderWithTheRenderer (input.getFile(), comparedSettings[i]);
        ASSERT_TRUE (expected.has_value());

        const auto lags = matchingLags (*processed, *expected);
        ASSERT_EQ (lags.size(), 1u) << "the export equals the renderer's output at " << lags.size() << " lags";
        std::cout << "[ figures  ] " << comparedSettings[i].name << ": equal at a lag of " << lags[0] << " samples\n";
        EXPECT_GT (differingSamples (*processed, *unprocessed, silentSamples), (exportedSamples - silentSamples) / 2)
            << "the plug-in left the audio as it was";
    }
}

} // namespace
