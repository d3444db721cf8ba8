// The LV2 plug-in's editor in jalv, an LV2 host in a process of its own: jalv
// runs the plug-in as a JACK client, on a JACK server with the dummy driver that
// the test starts, and shows the plug-in's X11 UI embedded in its GTK window
// through suil. The server's copy of the plug-in's window is read back, so the
// probes see what a user of that host would see.
//
// With GDK_SCALE=2, as on a high-density screen, a jalv that passes GTK's scale
// to the UI as its ui:scaleFactor option (from jalv 1.6.8 on) shows the editor
// drawn at 2 in a window of 1240 x 628; jalv 1.6.6 (Debian 12) passes no scale,
// and there the plug-in's window keeps its 620 x 314 at scale 1.
//
// Run under an X server of its own (tests/host/run-with-xvfb.sh), with LV2_PATH
// naming the build's folder of bundles alone.

#include "../host/ContentScales.h"
#include "../host/HostWindow.h"
#include "../host/PaintedEditor.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace
{
using namespace sumfloor::host;

const std::string pluginUri = SUMFLOOR_LV2_URI;

// Long enough for a loaded machine; a window that has painted ends the wait at once.
constexpr double paintDeadlineMs = 30000.0;

// A program run in a child process with this one's environment, asked to end
// (SIGTERM) when the object goes, and killed if it has not ended 5 s later.
class ChildProgram
{
public:
    explicit ChildProgram (const std::vector<std::string>& arguments)
    {
        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);
        pid = fork();

        if (pid == 0)
        {
            execvp (argv[0], argv.data());
            _exit (127);
        }
    }

    ~ChildProgram()
    {
        if (! hasEnded())
        {
            kill (pid, SIGTERM);

            if (! endsWithin (5000))
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }
    }

    ChildProgram (const ChildProgram&) = delete;
    ChildProgram& operator= (const ChildProgram&) = delete;

    bool isRunning() { return pid > 0 && ! hasEnded(); }

    // True when the program is still running after the time.
    bool staysUpFor (int milliseconds) { return pid > 0 && ! endsWithin (milliseconds); }

private:
    bool hasEnded()
    {
        if (! ended && pid > 0)
            ended = waitpid (pid, nullptr, WNOHANG) == pid;

        return ended || pid <= 0;
    }

    bool endsWithin (int milliseconds)
    {
        for (int waited = 0; ! hasEnded() && waited < milliseconds; waited += 20)
            juce::Thread::sleep (20);

        return hasEnded();
    }

    pid_t pid = -1;
    bool ended = false;
};

// What a window must show: the editor painted at the scale, and what the
// plug-in's values make of it.
using EditorCheck = std::function<bool (const juce::Image&, float scale)>;

// The first window on the screen of the scale's size that shows what the check
// looks for; the last one found (or none) when the deadline passes first.
juce::Image waitForThePaintedEditor (const ScreenReader& x, const ContentScale& shown, const EditorCheck& shows)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + paintDeadlineMs;
    juce::Image last;

    while (juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (auto* window : x.viewableWindowsSized (shown.width, shown.height))
        {
            last = x.capture (window, shown.width, shown.height);

            if (shows (last, shown.scale))
                return last;
        }

        juce::Thread::sleep (50);
    }

    return last;
}

// jalv, once it stays up: it ends at once while the JACK server it is to run on
// does not accept clients yet. Null when it never stays up.
std::unique_ptr<ChildProgram> startWhenTheServerIsUp (const std::vector<std::string>& jalv)
{
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        auto started = std::make_unique<ChildProgram> (jalv);

        if (started->staysUpFor (1000))
            return started;

        juce::Thread::sleep (200);
    }

    return nullptr;
}

// Runs jalv with the plug-in on a JACK server of this test's own, which jalv's
// JACK client connects to by name (the client never starts one of its own), with
// the arguments given (-c SYMBOL=VALUE sets a control port, -l DIR loads a
// state), and returns the first window that shows the editor painted at the
// scale as the check wants it.
juce::Image jalvsEditor (const ContentScale& expected, const std::vector<std::string>& arguments, const EditorCheck& shows)
{
    ScreenReader x;

    if (! x.isConnected())
    {
        ADD_FAILURE() << "no X server";
        return {};
    }

    const auto server = "sumfloor-test-" + std::to_string (getpid());
    setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    ChildProgram jack ({ SUMFLOOR_JACKD, "--no-realtime", "--name", server, "-d", "dummy", "-r", "48000", "-p", "256" });

    std::vector<std::string> command { SUMFLOOR_JALV, "--jack-name", server + "-jalv" };

    command.insert (command.end(), arguments.begin(), arguments.end());
    command.push_back (pluginUri);
    const auto jalv = startWhenTheServerIsUp (command);

    if (jalv == nullptr)
    {
        ADD_FAILURE() << "jalv did not stay up: no JACK server, or no plug-in at LV2_PATH";
        return {};
    }

    const auto shown = waitForThePaintedEditor (x, expected, shows);
    EXPECT_TRUE (jalv->isRunning());
    EXPECT_TRUE (jack.isRunning());
    return shown;
}

void expectJalvToShowTheEditor (const ContentScale& expected)
{
    const auto shown = jalvsEditor (expected, {}, showsThePaintedEditor);
    ASSERT_TRUE (showsThePaintedEditor (shown, expected.scale))
        << "no window of " << expected.width << " x " << expected.height << " showed the editor painted at " << expected.scale;
    EXPECT_EQ (probesFailed (shown, expected.scale), "");
}

TEST (JalvWindow, EditorPaintsInJalvsWindowAtItsFixedSize)
{
    expectJalvToShowTheEditor ({ 1.0f, editorWidth, editorHeight });
}

TEST (JalvWindow, AtGtksScaleOfTwoTheEditorIsDrawnAtTheScaleJalvPasses)
{
    setenv ("GDK_SCALE", "2", 1);
   #if SUMFLOOR_JALV_PASSES_SCALE
    expectJalvToShowTheEditor (highDensityScales[std::size (highDensityScales) - 1]); // 200 %
   #else
    expectJalvToShowTheEditor ({ 1.0f, editorWidth, editorHeight });
   #endif
    unsetenv ("GDK_SCALE");
}

// jalv sets the crossover's port before the first run; the plug-in takes it from
// the port then, and the editor's marker leaves the default crossover.
TEST (JalvWindow, TheHostsPortValueMovesTheEditorsMarker)
{
    const auto movedMarker = [] (const juce::Image& image, float scale)
    { return showsThePaintedEditor (image, scale) && ! showsTheMarker (image, scale); };

    const auto shown = jalvsEditor ({ 1.0f, editorWidth, editorHeight }, { "-c", "freq=400" }, movedMarker);
    ASSERT_TRUE (showsThePaintedEditor (shown)) << "no window showed the editor painted";
    EXPECT_FALSE (showsTheMarker (shown)) << "the marker stayed at the default crossover";
}

// A state saved before the plug-in had control ports, in a folder as jalv saves
// one: the plug-in's blob alone, with no port values. The blob is the
// processor's XML with the crossover at 400 Hz.
juce::File writeStateWithoutPortValues (const juce::File& folder)
{
    juce::XmlElement processor ("Sumfloor");
    auto* freq = processor.createNewChildElement ("PARAM");
    freq->setAttribute ("id", "freq");
    freq->setAttribute ("value", 400.0);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (processor, blob);

    folder.createDirectory();
    folder.getChildFile ("manifest.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        "<state.ttl> a pset:Preset ; lv2:appliesTo <" + pluginUri + "> ; rdfs:seeAlso <state.ttl> .\n");
    folder.getChildFile ("state.ttl").replaceWithText (
        "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
        "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
        "<> a pset:Preset ; lv2:appliesTo <" + pluginUri + "> ;\n"
        "    state:state [ <" + pluginUri + ":StateString> \"" + blob.toBase64Encoding().toStdString() + "\" ] .\n");
    return folder;
}

// Such a state loaded: the ports start at their defaults, and jalv tells the
// UI of them when it opens. The state's crossover holds, in the processor and
// so on the editor's marker: a port that still holds its default is not the
// host's value.
TEST (JalvWindow, AStateWithoutPortValuesKeepsItsValuesWhenTheEditorOpens)
{
    const juce::TemporaryFile folder;
    const auto state = writeStateWithoutPortValues (folder.getFile());
    const auto movedMarker = [] (const juce::Image& image, float scale)
    { return showsThePaintedEditor (image, scale) && ! showsTheMarker (image, scale); };

    const auto shown = jalvsEditor ({ 1.0f, editorWidth, editorHeight },
                                    { "-l", state.getFullPathName().toStdString() }, movedMarker);
    ASSERT_TRUE (showsThePaintedEditor (shown)) << "no window showed the editor painted";
    EXPECT_FALSE (showsTheMarker (shown)) << "the marker went back to the default crossover";
    state.deleteRecursively();
}

// jalv's console, on a JACK server of the test's own, with the control ports
// set as given and the commands written to its input; what it printed, once it
// has run (it ends at the end of its input). Empty when it never reached the
// plug-in's controls.
std::string jalvsConsole (const std::vector<std::string>& controls, const std::string& commands)
{
    const auto server = "sumfloor-console-" + std::to_string (getpid());
    setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv ("JACK_NO_START_SERVER", "1", 1);
    ChildProgram jack ({ SUMFLOOR_JACKD, "--no-realtime", "--name", server, "-d", "dummy", "-r", "48000", "-p", "256" });

    std::string command = "{ printf '" + commands + "'; sleep 2; } | " SUMFLOOR_JALV_CONSOLE " -n " + server + "-jalv";

    for (const auto& control : controls)
        command += " -c " + control;

    command += " " + pluginUri + " 2>&1";

    // jalv ends at once while the server does not accept clients yet (1.6.6
    // with a segmentation fault of its own, with the LV2 project's example
    // amplifier too).
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        std::string output;

        if (auto* pipe = popen (command.c_str(), "r"))
        {
            char chunk[4096];

            for (size_t n; (n = std::fread (chunk, 1, sizeof (chunk), pipe)) > 0;)
                output.append (chunk, n);

            pclose (pipe);
        }

        if (output.find ("Sample rate:") != std::string::npos)
            return output;

        juce::Thread::sleep (200);
    }

    return {};
}

// jalv's generic controls: the four parameters, each once, at the values set
// with -c, and none of the ports the framework hides from generic controls.
// jalv lists them in port order at start and on "controls"; jalv 1.6.8 also
// echoes each -c setting, and its prompts may reach the pipe after the lists.
TEST (JalvConsole, ListsEachParameterOnceAtTheValuesSet)
{
    const auto output = jalvsConsole ({ "freq=250", "slope=2", "width=150" }, "controls\n");
    ASSERT_FALSE (output.empty()) << "jalv did not run: no JACK server, or no plug-in at LV2_PATH";

    EXPECT_NE (output.find ("freq = 250.000000\nslope = 2.000000\nwidth = 150.000000\nlisten = 0.000000\n"),
               std::string::npos)
        << "no list of the four controls, in port order, at the values set, in:\n" << output;

    std::istringstream lines (output);

    for (std::string line; std::getline (lines, line);)
    {
        while (line.rfind ("> ", 0) == 0) // a prompt before the line
            line.erase (0, 2);

        const auto equals = line.find (" = ");

        if (equals != std::string::npos && line.find_first_not_of ("0123456789.-", equals + 3) == std::string::npos)
        {
            const auto name = line.substr (0, equals);
            EXPECT_TRUE (name == "freq" || name == "slope" || name == "width" || name == "listen")
                << "a control that is none of the four: " << line;
        }
    }
}

} // namespace
