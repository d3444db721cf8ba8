// The built Sumfloor.lv2 in a real LV2 host that users run: Ardour's headless Lua
// interpreter (ardour7-lua, ardour8-lua, ...) makes a session with a stereo track
// that plays a test signal into the plug-in, sets the plug-in's parameters as
// Ardour shows them (each once, as a control port) and exports the track's
// audio. Each export must equal the renderer's output for the export without the
// plug-in at that setting, sample for sample, once aligned on the signal
// (Ardour's latency figures are not relied on for that); so must the parts of
// an export whose width is automated, on either side of its step.
//
// Each export runs in two Ardour processes of its own, which must exit cleanly:
// one makes the session and sets the controls, the other opens it and exports,
// so that every export is a saved session reopened. Reopened, Ardour's own
// controls must show the values set. A session saved with the plug-in described
// as builds before its control ports described it (the parameters as patch
// properties, set through Ardour's property controls) must reopen in the built
// plug-in with its values.
// Ardour 7.3 corrupts its own heap when one session exports several times, or
// when a process that set a property control exports, and can damage the
// exports made before it crashes (docs/lv2-hosts.md).

#include "RenderedAudio.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <iostream>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
using namespace sumfloor::lv2;

const juce::File scripts { SUMFLOOR_ARDOUR_SCRIPTS };
const juce::File interpreter { SUMFLOOR_ARDOUR_LUA };
const juce::String pluginUri { SUMFLOOR_LV2_URI };
const juce::String presetId { "6a0c3e2e-5b1f-4c1e-9f57-0d5e7c3a9b21" }; // in float-wav.preset
constexpr int silentSamples = 24000, exportedSamples = 96000; // the test signal starts after the silence
constexpr int largestLag = 4096;
constexpr auto longestRun = std::chrono::seconds (180);
// How often a run may be repeated, and only after a control run without the
// plug-in failed too.
constexpr int largestRepeats = 2;

int slopeIndex (int decibelsPerOctave)
{
    return decibelsPerOctave == 12 ? 0 : decibelsPerOctave == 24 ? 1 : 2;
}

// The parameters' controls as Ardour names them: the control ports by their
// names, the patch properties of the earlier description by their URIs.
const char* const portNames[] { "Sumfloor", "Slope", "Width above", "Listen to removed" };
const char* const parameterIds[] { "freq", "slope", "width", "listen" };

juce::String controlName (size_t parameter, bool patchProperties)
{
    return patchProperties ? "property-" + pluginUri + ":" + parameterIds[parameter] : juce::String (portNames[parameter]);
}

std::array<float, 4> plainValues (const Settings& s)
{
    return { s.freq, (float) slopeIndex (s.slopeDb), s.width, s.listen ? 1.0f : 0.0f };
}

// Where the automated export's width steps from the default, 100 %, to 0 %.
constexpr int widthStep = 60000;

// What one export asks of Ardour: the plug-in at a setting, or no plug-in at
// all; the session made with the earlier description; the width automated.
struct ArdourExport
{
    juce::String name;
    const Settings* setting = nullptr;
    bool savedWithPatchProperties = false;
    bool automatesTheWidth = false;
};

// The variables that make-session.lua and export-session.lua read.
juce::String scriptVariables (const ArdourExport& job, const juce::File& sessionDir, const juce::File& exportDir)
{
    juce::String lua;
    lua << "session_dir = " << sessionDir.getFullPathName().quoted() << "\n"
        << "export_dir = " << exportDir.getFullPathName().quoted() << "\n"
        << "preset_id = " << presetId.quoted() << "\n"
        << "length = " << exportedSamples << "\n";

    if (const auto* s = job.setting)
    {
        lua << "plugin = { id = " << pluginUri.quoted() << ", type = \"LV2\" }\n"
            << "values = {";

        for (size_t i = 0; i < std::size (parameterIds); ++i)
            lua << " [" << controlName (i, job.savedWithPatchProperties).quoted() << "] = " << plainValues (*s)[i] << ",";

        lua << " }\n";
    }

    if (job.automatesTheWidth)
        lua << "automation = { control = " << juce::String (portNames[2]).quoted() << ", points = { { 0, 100 }, { "
            << widthStep << ", 0 } } }\n";

    return lua;
}

// How a process ended.
struct ProcessEnd
{
    enum class Kind { notStarted, exited, signalled, timedOut } kind = Kind::notStarted;
    int code = 0; // the exit status, or the signal

    juce::String describe() const
    {
        switch (kind)
        {
            case Kind::notStarted: return "could not be started";
            case Kind::exited: return "exited with status " + juce::String (code);
            case Kind::signalled: return "was ended by signal " + juce::String (code) + " (" + juce::String (strsignal (code)) + ")";
            case Kind::timedOut: return "had not ended after " + juce::String ((int) longestRun.count()) + " s";
        }
        return {};
    }
};

// Runs the command in a process group of its own with its output in the log,
// and waits for it; a process still running after longestRun is killed with its
// group. JUCE's ChildProcess is not used: it reports a process that a signal
// ended as having exited with status 0.
ProcessEnd runProcess (const juce::StringArray& command, const juce::File& log)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, 1, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2 (&actions, 1, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup (&attributes, 0);

    std::vector<std::string> arguments;
    std::vector<char*> argv;

    for (const auto& argument : command)
        arguments.push_back (argument.toStdString());

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    pid_t pid = 0;
    const auto spawned = posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    if (spawned != 0)
        return {};

    const auto deadline = std::chrono::steady_clock::now() + longestRun;
    int status = 0;

    while (waitpid (pid, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill (-pid, SIGKILL);
            waitpid (pid, &status, 0);
            return { ProcessEnd::Kind::timedOut, 0 };
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    if (WIFSIGNALED (status))
        return { ProcessEnd::Kind::signalled, WTERMSIG (status) };

    return { ProcessEnd::Kind::exited, WEXITSTATUS (status) };
}

// One Ardour process and what it printed.
struct ArdourStep
{
    ProcessEnd end;
    juce::String output;

    bool exitedCleanly() const
    {
        return end.kind == ProcessEnd::Kind::exited && end.code == 0 && output.contains ("\ndone");
    }
};

// The two processes of one export, and the export.
struct ArdourRun
{
    ArdourStep making, exporting;
    std::optional<juce::AudioBuffer<float>> audio;

    bool exitedCleanly() const { return making.exitedCleanly() && exporting.exitedCleanly(); }
    const ProcessEnd& failedEnd() const { return making.exitedCleanly() ? exporting.end : making.end; }

    juce::String describe() const
    {
        if (exitedCleanly())
            return "Ardour exited cleanly";

        const auto& failed = making.exitedCleanly() ? exporting : making;
        return juce::String ("Ardour ") + (&failed == &making ? "making" : "exporting") + " the session "
               + failed.end.describe() + ", output:\n" + failed.output;
    }
};

// One step in a new Ardour process: the variables, then the script, with the
// plug-in found in the folder of bundles.
ArdourStep runStep (const juce::File& folder, const juce::String& variables, const juce::String& scriptName,
                    const juce::String& lv2Folder)
{
    const auto script = folder.getChildFile (scriptName);
    const auto log = folder.getChildFile (scriptName + ".log");

    if (! script.replaceWithText (variables + "dofile (" + scripts.getChildFile (scriptName).getFullPathName().quoted() + ")\n"))
        return { {}, "cannot write " + script.getFullPathName() };

    const auto home = folder.getChildFile ("home");
    const auto end = runProcess ({ "env", "HOME=" + home.getFullPathName(), "LV2_PATH=" + lv2Folder,
                                   interpreter.getFullPathName(), script.getFullPathName() },
                                 log);
    return { end, log.loadFileAsString() };
}

// One export: a process that makes and saves the session, then one that opens
// and exports it, with a home of their own: the test signal script and the
// export preset in Ardour's configuration, and no plug-ins but those on LV2_PATH.
ArdourRun runArdour (const ArdourExport& job)
{
    ArdourRun run;
    const juce::TemporaryFile scratch;
    const auto folder = scratch.getFile();
    const auto config = folder.getChildFile ("home/.config").getChildFile (interpreter.getFileName().upToLastOccurrenceOf ("-lua", false, false));
    const auto exports = folder.getChildFile ("export");

    if (! config.getChildFile ("scripts").createDirectory() || ! config.getChildFile ("export").createDirectory() || ! exports.createDirectory()
        || ! scripts.getChildFile ("test-signal.lua").copyFileTo (config.getChildFile ("scripts/sumfloor-test-signal.lua"))
        || ! scripts.getChildFile ("float-wav.preset").copyFileTo (config.getChildFile ("export/sumfloor-float-wav.preset")))
    {
        run.making.output = "cannot set up " + folder.getFullPathName();
        folder.deleteRecursively();
        return run;
    }

    const auto variables = scriptVariables (job, folder.getChildFile ("session"), exports);
    run.making = runStep (folder, variables, "make-session.lua",
                          job.savedWithPatchProperties ? SUMFLOOR_LV2_PATCH_PROPERTIES_FOLDER : SUMFLOOR_LV2_FOLDER);

    if (run.making.exitedCleanly())
    {
        run.exporting = runStep (folder, variables, "export-session.lua", SUMFLOOR_LV2_FOLDER);
        const auto files = exports.findChildFiles (juce::File::findFiles, false, "*.wav");

        if (files.size() == 1)
            run.audio = readWav (files[0]);
    }

    folder.deleteRecursively();
    return run;
}

// The export's run, repeated only where Ardour failed in a way that is its own:
// a failed run with the plug-in counts as the host's fault only when a control
// run without it fails too; a failed run without the plug-in is the host's by
// itself. Every repeat is printed with its reason.
ArdourRun exportThroughArdour (const ArdourExport& job)
{
    auto run = runArdour (job);

    for (int repeat = 1; repeat <= largestRepeats && ! run.exitedCleanly(); ++repeat)
    {
        juce::String reason = "without the plug-in";

        if (job.setting != nullptr)
        {
            const auto control = runArdour ({ job.name + " (control)" });

            if (control.exitedCleanly())
                break; // Ardour fails only with the plug-in loaded: the test fails on this run

            reason = "with the plug-in, and a control run without it " + control.failedEnd().describe();
        }

        std::cout << "[ repeat   ] " << job.name << ": Ardour " << run.failedEnd().describe() << " " << reason
                  << ", a fault of Ardour's own (docs/lv2-hosts.md); repeat " << repeat << " of " << largestRepeats << "\n";
        run = runArdour (job);
    }

    return run;
}

bool sampleEquals (const juce::AudioBuffer<float>& a, int i, const juce::AudioBuffer<float>& b, int j)
{
    return a.getSample (0, i) == b.getSample (0, j) && a.getSample (1, i) == b.getSample (1, j);
}

// The lags by which the export equals the expected audio over the samples from
// `from` to `to` (by default everything from the signal's start) that both hold.
// A wrong lag fails within a few samples.
std::vector<int> matchingLags (const juce::AudioBuffer<float>& exportedAudio, const juce::AudioBuffer<float>& expected,
                               int from = silentSamples, int to = exportedSamples)
{
    std::vector<int> lags;

    for (int lag = -largestLag; lag <= largestLag; ++lag)
    {
        const auto first = juce::jmax (from, -lag);
        const auto end = juce::jmin (to, expected.getNumSamples(), exportedAudio.getNumSamples() - lag);
        bool equal = end - first > (to - from) * 9 / 10;

        for (int i = first; equal && i < end; ++i)
            equal = sampleEquals (exportedAudio, i + lag, expected, i);

        if (equal)
            lags.push_back (lag);
    }

    return lags;
}

// The values that the export's process printed for the plug-in's controls as
// Ardour reopened them ("reopened NAME VALUE"), by name.
std::map<juce::String, float> reopenedValues (const ArdourRun& run)
{
    std::map<juce::String, float> values;

    for (const auto& line : juce::StringArray::fromLines (run.exporting.output))
        if (line.startsWith ("reopened "))
            values[line.substring (9).upToLastOccurrenceOf (" ", false, false)]
                = line.fromLastOccurrenceOf (" ", false, false).getFloatValue();

    return values;
}

const Settings widthZero { "width 0 %", 120.0f, 24, 0.0f, false };

// The export without the plug-in, one at each compared setting, one of a
// session saved with the earlier description, and one with the width automated;
// the processes run side by side.
class ArdourExports : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::vector<ArdourExport> jobs { { "without the plug-in" } };

        for (const auto& setting : comparedSettings)
            jobs.push_back ({ setting.name, &setting });

        jobs.push_back ({ "saved with patch properties", &comparedSettings[1], true });
        jobs.push_back ({ "width automated", &comparedSettings[0], false, true });

        std::vector<std::future<ArdourRun>> started;

        for (const auto& job : jobs)
            started.push_back (std::async (std::launch::async, exportThroughArdour, job));

        unprocessed = started.front().get();

        for (size_t i = 1; i <= std::size (comparedSettings); ++i)
            processed.push_back (started[i].get());

        savedWithPatchProperties = started[std::size (comparedSettings) + 1].get();
        automated = started[std::size (comparedSettings) + 2].get();
        ASSERT_TRUE (unprocessed.exitedCleanly() && unprocessed.audio.has_value()) << unprocessed.describe();
        ASSERT_TRUE (writeWav (inputFile.getFile(), *unprocessed.audio, 48000.0));
    }

    static void TearDownTestSuite()
    {
        unprocessed = {};
        processed.clear();
        savedWithPatchProperties = {};
        automated = {};
    }

    // The renderer's output at the setting, for the export without the plug-in
    // as it is.
    static std::optional<juce::AudioBuffer<float>> rendered (const Settings& setting)
    {
        return renderWithTheRenderer (inputFile.getFile(), setting);
    }

    // The export equals the renderer's at the setting, and differs from the input.
    static void expectTheRenderersOutput (const ArdourRun& run, const Settings& setting)
    {
        // An export of a process that crashed may hold damaged frames.
        ASSERT_TRUE (run.exitedCleanly() && run.audio.has_value()) << run.describe();
        const auto expected = rendered (setting);
        ASSERT_TRUE (expected.has_value());

        const auto lags = matchingLags (*run.audio, *expected);
        ASSERT_EQ (lags.size(), 1u) << "the export equals the renderer's output at " << lags.size() << " lags";
        std::cout << "[ figures  ] " << setting.name << ": equal at a lag of " << lags[0] << " samples\n";
        EXPECT_GT (differingSamples (*run.audio, *unprocessed.audio, silentSamples), (exportedSamples - silentSamples) / 2)
            << "the plug-in left the audio as it was";
    }

    static ArdourRun unprocessed, savedWithPatchProperties, automated;
    static std::vector<ArdourRun> processed; // in the order of comparedSettings
    static juce::TemporaryFile inputFile;
};

ArdourRun ArdourExports::unprocessed, ArdourExports::savedWithPatchProperties, ArdourExports::automated;
std::vector<ArdourRun> ArdourExports::processed;
juce::TemporaryFile ArdourExports::inputFile { ".wav" };

TEST_F (ArdourExports, EveryRunExitsCleanly)
{
    EXPECT_TRUE (unprocessed.exitedCleanly()) << unprocessed.describe();

    for (size_t i = 0; i < processed.size(); ++i)
        EXPECT_TRUE (processed[i].exitedCleanly()) << comparedSettings[i].name << ": " << processed[i].describe();

    EXPECT_TRUE (savedWithPatchProperties.exitedCleanly()) << savedWithPatchProperties.describe();
    EXPECT_TRUE (automated.exitedCleanly()) << automated.describe();
}

// Each parameter once, as a control named after its port; no property controls.
TEST_F (ArdourExports, ShowsEachParameterOnceAsAControl)
{
    std::map<juce::String, int> shown;

    for (const auto& line : juce::StringArray::fromLines (processed.front().making.output))
        if (line.startsWith ("control ")) // the script prints the type and the control's name
            ++shown[line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false)];

    for (const auto* name : portNames)
        EXPECT_EQ (shown[name], 1) << name << "\n" << processed.front().making.output;

    for (const auto& [name, count] : shown)
        EXPECT_FALSE (name.contains (pluginUri)) << "a property control: " << name;
}

TEST_F (ArdourExports, EachExportEqualsTheRenderersOutputAtItsSetting)
{
    const auto& input = *unprocessed.audio;
    ASSERT_EQ (input.getNumChannels(), 2);
    ASSERT_EQ (input.getNumSamples(), exportedSamples);
    juce::AudioBuffer<float> silence (2, exportedSamples);
    silence.clear();
    EXPECT_GT (differingSamples (input, silence, 0), (exportedSamples - silentSamples) * 9 / 10) << "the test signal is missing";

    for (size_t i = 0; i < processed.size(); ++i)
    {
        SCOPED_TRACE (comparedSettings[i].name);
        expectTheRenderersOutput (processed[i], comparedSettings[i]);
    }
}

// Reopened, the session's controls show the values it was saved with.
TEST_F (ArdourExports, ReopenedSessionsShowTheirValuesInArdoursControls)
{
    for (size_t i = 0; i < processed.size(); ++i)
    {
        SCOPED_TRACE (comparedSettings[i].name);
        const auto values = reopenedValues (processed[i]);

        for (size_t p = 0; p < std::size (portNames); ++p)
        {
            const auto shown = values.find (portNames[p]);
            ASSERT_NE (shown, values.end()) << portNames[p] << "\n" << processed[i].exporting.output;
            EXPECT_NEAR (shown->second, plainValues (comparedSettings[i])[p], 1.0e-3f) << portNames[p];
        }
    }
}

// Reopened with the built plug-in, whose control ports the session has no
// values for, the plug-in keeps the values of its saved state: Ardour sets the
// ports to their defaults, which the plug-in takes as not set.
TEST_F (ArdourExports, ASessionSavedWithPatchPropertiesReopensWithItsValues)
{
    expectTheRenderersOutput (savedWithPatchProperties, comparedSettings[1]);

    for (const auto& [name, value] : reopenedValues (savedWithPatchProperties))
        std::cout << "[ figures  ] reopened, Ardour's control " << name << " reads " << value << "\n";
}

// The width's automation steps from 100 % to 0 % at a sample: before it the
// export is the renderer's at the defaults, and once the processor's 50 ms glide
// has ended, the renderer's at 0 %, at the same lag.
TEST_F (ArdourExports, TheWidthsAutomationChangesTheOutputWhereItSteps)
{
    ASSERT_TRUE (automated.exitedCleanly() && automated.audio.has_value()) << automated.describe();
    const auto atDefaults = rendered (comparedSettings[0]);
    const auto atZero = rendered (widthZero);
    ASSERT_TRUE (atDefaults.has_value() && atZero.has_value());

    const auto before = matchingLags (*automated.audio, *atDefaults, silentSamples, widthStep);
    ASSERT_EQ (before.size(), 1u) << "before the step, equal to the renderer's at the defaults at " << before.size() << " lags";

    constexpr int glide = 2400;
    const auto after = matchingLags (*automated.audio, *atZero, widthStep + glide, exportedSamples);
    EXPECT_EQ (after, before) << "after the step, equal to the renderer's at 0 % at other lags";
    EXPECT_GT (differingSamples (*atZero, *atDefaults, widthStep + glide), (exportedSamples - widthStep - glide) / 2)
        << "the two settings give the same audio";
}

} // namespace
