// sumfloor-hosted: what a host session does with the built bundle, from the
// command line, so that the same steps can be compared between a Linux build and
// a Windows build run under Wine.
//
//   sumfloor-hosted render IN OUT [SETTINGS]   renders IN through the hosted plug-in
//                                              in blocks of 512, written as IN is
//   sumfloor-hosted save-state FILE [SETTINGS] writes the state the host saves
//   sumfloor-hosted show-state FILE            restores FILE into a new instance
//
// Each may start with --bundle PATH, to host an installed copy of the bundle (as
// the hosting layer takes it on this system) instead of the one built beside it.
// SETTINGS are those of sumfloor-render: --freq HZ, --slope 12|24|48, --width PCT,
// --listen. They are entered as a host's text entry enters them, through each
// parameter's own text conversion. save-state and show-state print the instance's
// parameters (name, text, normalised value in hexadecimal), the first before
// saving, the second after restoring.

#include "../common/SettingTexts.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace
{
constexpr int stereo = 2;
constexpr int blockSize = 512;
constexpr double creationSampleRate = 48000.0;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "sumfloor-hosted: %s\n", message.toRawUTF8());
    return 1;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::String& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle);

    if (found.size() != 1)
    {
        error = "the scan of " + bundle + " listed " + juce::String (found.size()) + " plug-ins";
        return nullptr;
    }

    return format.createInstanceFromDescription (*found[0], creationSampleRate, blockSize, error);
}

juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& hosted, const juce::String& name)
{
    for (auto* parameter : hosted.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

// Enters the settings' texts; false with a message for anything it does not know
// or a text the parameter does not take as it is.
bool applySettings (juce::AudioProcessor& hosted, const juce::StringArray& arguments, int first, juce::String& error)
{
    bool listen = false;

    for (int i = first; i < arguments.size(); ++i)
    {
        if (arguments[i] == "--listen")
        {
            listen = true;
            continue;
        }

        const auto* setting = sumfloor::test::settingTextFor (arguments[i]);

        if (setting == nullptr || i + 1 >= arguments.size())
        {
            error = "unknown or incomplete setting " + arguments[i];
            return false;
        }

        auto* parameter = parameterNamed (hosted, setting->parameterName);
        const auto text = arguments[++i] + setting->unitText;

        if (parameter == nullptr)
        {
            error = juce::String ("no parameter named ") + setting->parameterName;
            return false;
        }

        const auto value = parameter->getValueForText (text);

        if (parameter->getText (value, 100).getFloatValue() != text.getFloatValue())
        {
            error = parameter->getName (100) + " does not take " + text + " (it reads " + parameter->getText (value, 100) + ")";
            return false;
        }

        parameter->setValueNotifyingHost (value);
    }

    if (auto* parameter = parameterNamed (hosted, sumfloor::test::listenParameterName))
    {
        parameter->setValueNotifyingHost (listen ? 1.0f : 0.0f);
        return true;
    }

    error = juce::String ("no parameter named ") + sumfloor::test::listenParameterName;
    return false;
}

void printParameters (juce::AudioProcessor& hosted)
{
    for (auto* parameter : hosted.getParameters())
        std::printf ("%s: %s (%a)\n", parameter->getName (100).toRawUTF8(),
                     parameter->getCurrentValueAsText().toRawUTF8(), (double) parameter->getValue());
}

int render (juce::AudioProcessor& hosted, const juce::File& input, const juce::File& output)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (input));

    if (reader == nullptr || reader->numChannels != stereo)
        return fail ("cannot read " + input.getFullPathName() + " as a stereo audio file");

    hosted.setRateAndBufferSizeDetails (reader->sampleRate, blockSize);
    hosted.prepareToPlay (reader->sampleRate, blockSize);

    juce::WavAudioFormat wav;
    output.deleteFile();
    auto stream = output.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;

    if (stream != nullptr)
        writer.reset (wav.createWriterFor (stream.get(), reader->sampleRate, stereo, (int) reader->bitsPerSample, {}, 0));

    if (writer == nullptr)
        return fail ("cannot write " + output.getFullPathName());

    stream.release(); // the writer owns it now

    juce::AudioBuffer<float> buffer (stereo, blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += blockSize)
    {
        const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, reader->lengthInSamples - position);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), stereo, numSamples);

        if (! reader->read (&block, 0, numSamples, position, true, true))
            return fail ("cannot read " + input.getFullPathName());

        hosted.processBlock (block, midi);

        if (! writer->writeFromAudioSampleBuffer (block, 0, numSamples))
            return fail ("cannot write " + output.getFullPathName());
    }

    hosted.releaseResources();
    return 0;
}

int saveState (juce::AudioProcessor& hosted, const juce::File& file)
{
    juce::MemoryBlock state;
    hosted.getStateInformation (state);

    if (state.isEmpty() || ! file.replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot save the state to " + file.getFullPathName());

    printParameters (hosted);
    return 0;
}

int showState (juce::AudioProcessor& hosted, const juce::File& file)
{
    juce::MemoryBlock state;

    if (! file.loadFileAsData (state) || state.isEmpty())
        return fail ("cannot read " + file.getFullPathName());

    hosted.setStateInformation (state.getData(), (int) state.getSize());
    printParameters (hosted);
    return 0;
}

int run (juce::StringArray arguments)
{
    juce::String bundle { juce::CharPointer_UTF8 (SUMFLOOR_VST3_BUNDLE) };

    if (arguments[0] == "--bundle" && arguments.size() > 1)
    {
        bundle = arguments[1];
        arguments.removeRange (0, 2);
    }

    const auto command = arguments[0];
    const auto needed = command == "render" ? 3 : 2;

    if (arguments.size() < needed || ! juce::StringArray { "render", "save-state", "show-state" }.contains (command))
        return fail ("usage: render IN OUT [SETTINGS] | save-state FILE [SETTINGS] | show-state FILE");

    juce::String error;
    auto hosted = createInstance (bundle, error);

    if (hosted == nullptr)
        return fail ("the bundle's plug-in was not created: " + error);

    if (command == "show-state")
        return showState (*hosted, juce::File (arguments[1]));

    if (! applySettings (*hosted, arguments, needed, error))
        return fail (error);

    if (command == "save-state")
        return saveState (*hosted, juce::File (arguments[1]));

    return render (*hosted, juce::File (arguments[1]), juce::File (arguments[2]));
}
} // namespace

// The calls are made on this thread, which the initialiser makes the message
// thread, as a host's main thread is.
int main (int argc, char** argv)
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const juce::ScopedJuceInitialiser_GUI gui;
    return run (arguments);
}
