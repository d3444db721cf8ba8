// sumfloor-clap-render: renders an audio file through a .clap file's Sumfloor in
// the tests' CLAP host, so that a cross-built .clap (run under Wine or an
// emulator with the host built beside it) can be compared with the renderer
// byte for byte.
//
//   sumfloor-clap-render [--clap FILE] render IN OUT [SETTINGS]
//
// as sumfloor-hosted's render is called, so that the same scripts run either.
// SETTINGS are sumfloor-render's: --freq HZ, --slope 12|24|48, --width PCT,
// --listen. They are entered as a host's text entry enters them, through the
// params extension's text_to_value, and flushed before the plug-in is
// activated, so that the run starts at them. The audio runs on the host's audio
// thread in blocks of 512, and OUT is written as IN is (its sample rate and
// sample format). The program fails when the plug-in reports a processing
// error, allocates or locks on the audio thread (as far as this host can count it) or
// calls the host on a thread CLAP does not allow.

#include "../common/SettingTexts.h"
#include "ClapHost.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstring>

namespace
{
using namespace sumfloor::clapharness;

constexpr const char* pluginId = SUMFLOOR_CLAP_ID;
constexpr uint32_t blockLength = 512;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "sumfloor-clap-render: %s\n", message.toRawUTF8());
    return 1;
}

std::optional<clap_id> parameterNamed (const Instance& instance, const char* name)
{
    const auto* params = instance.extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    for (uint32_t index = 0; params != nullptr && index < params->count (instance.plugin); ++index)
    {
        clap_param_info info {};

        if (params->get_info (instance.plugin, index, &info) && std::strcmp (info.name, name) == 0)
            return info.id;
    }

    return std::nullopt;
}

// The settings' values, entered as texts; none, with a message, for anything
// unknown or a text the parameter does not take as it is.
std::optional<std::vector<ParameterEvent>> eventsForSettings (const Instance& instance, const juce::StringArray& arguments,
                                                              int first, juce::String& error)
{
    const auto* params = instance.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    const auto listen = parameterNamed (instance, sumfloor::test::listenParameterName);

    if (params == nullptr || ! listen)
    {
        error = juce::String ("the plug-in has no parameter named ") + sumfloor::test::listenParameterName;
        return std::nullopt;
    }

    std::vector<ParameterEvent> events { { 0, 0, *listen, arguments.contains ("--listen") ? 1.0 : 0.0 } };

    for (int i = first; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--listen")
            continue;

        const auto* setting = sumfloor::test::settingTextFor (arguments[i]);

        if (setting == nullptr || i + 1 >= arguments.size())
        {
            error = "unknown or incomplete setting " + arguments[i];
            return std::nullopt;
        }

        const auto id = parameterNamed (instance, setting->parameterName);
        const auto text = arguments[++i] + setting->unitText;
        double value = 0.0;

        if (! id || ! params->text_to_value (instance.plugin, *id, text.toRawUTF8(), &value))
        {
            error = juce::String (setting->parameterName) + " does not take " + text;
            return std::nullopt;
        }

        const auto shown = instance.text (*id, value);

        if (! shown || juce::String (*shown).getFloatValue() != text.getFloatValue())
        {
            error = juce::String (setting->parameterName) + " does not take " + text + " as it is (it reads "
                  + juce::String (shown.value_or ("nothing")) + ")";
            return std::nullopt;
        }

        events.push_back ({ 0, 0, *id, value });
    }

    return events;
}

int render (const std::string& clapFile, const juce::StringArray& arguments)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const juce::File input (arguments[0]), output (arguments[1]);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr || reader->numChannels != 2 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return fail ("cannot read " + input.getFullPathName() + " as a stereo audio file");

    juce::AudioBuffer<float> audio (2, (int) reader->lengthInSamples);

    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
        return fail ("cannot read " + input.getFullPathName());

    std::string error;
    const auto library = Library::open (clapFile, error);

    if (library == nullptr)
        return fail (clapFile + ": " + error);

    Instance instance (*library, pluginId);

    if (instance.plugin == nullptr)
        return fail ("the plug-in " + juce::String (pluginId) + " was not created");

    juce::String settingsError;
    const auto events = eventsForSettings (instance, arguments, 2, settingsError);

    if (! events)
        return fail (settingsError);

    instance.flush (*events);

    if (! instance.activate (reader->sampleRate, blockLength))
        return fail ("the plug-in was not activated");

    const auto run = instance.process (audio, blockLength);

    if (! run.processed)
        return fail ("the plug-in reported a processing error");

    if (run.counts.allocations != 0 || run.counts.frees != 0 || run.counts.locks != 0)
        return fail ("the audio thread allocated " + juce::String (run.counts.allocations) + " times, freed "
                     + juce::String (run.counts.frees) + " times and took " + juce::String (run.counts.locks) + " locks");

    if (instance.threadViolations() != 0)
        return fail (juce::String (instance.threadViolations()) + " host calls were made on a thread CLAP does not allow");

    juce::WavAudioFormat wav;
    output.deleteFile();
    auto stream = output.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream != nullptr)
        writer.reset (wav.createWriterFor (stream.get(), reader->sampleRate, 2, (int) reader->bitsPerSample, {}, 0));

    if (writer == nullptr)
        return fail ("cannot write " + output.getFullPathName());

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (run.audio, 0, run.audio.getNumSamples()))
        return fail ("cannot write " + output.getFullPathName());

    return 0;
}
} // namespace

// The host's main thread is this one.
int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    std::string clapFile = SUMFLOOR_CLAP_FILE;

    if (arguments[0] == "--clap" && arguments.size() > 1)
    {
        clapFile = arguments[1].toStdString();
        arguments.removeRange (0, 2);
    }

    if (arguments.size() < 3 || arguments[0] != "render")
        return fail ("usage: sumfloor-clap-render [--clap FILE] render IN OUT [--freq HZ] [--slope DB] [--width PCT] [--listen]");

    arguments.remove (0);
    return render (clapFile, arguments);
}
