// sumfloor-host-reference SCRIPT OUTPUT: replays a render script through a
// processor made by the plug-in's own creation function, in this process, the way
// the VST3 wrapper drives it: prepared at the script's rate and block size, each
// block's parameter changes set through the host-facing parameter objects before
// the block is processed. Exit status 0 on success, 1 on unreadable input or
// unwritable output, 2 on wrong usage.

#include "RenderScript.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <memory>

namespace
{
using namespace sumfloor::host;

bool applyChanges (juce::AudioProcessor& processor, const std::vector<ParameterChange>& changes)
{
    const auto& parameters = processor.getParameters();

    for (const auto& change : changes)
    {
        if (! juce::isPositiveAndBelow (change.parameterIndex, parameters.size()))
            return false;

        parameters[change.parameterIndex]->setValueNotifyingHost (change.normalisedValue);
    }

    return true;
}

bool render (RenderScript& script)
{
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    processor->setRateAndBufferSizeDetails (script.sampleRate, script.blockSize);
    processor->prepareToPlay (script.sampleRate, script.blockSize);

    juce::MidiBuffer midi;

    for (auto& block : script.blocks)
    {
        if (! applyChanges (*processor, block.changes))
            return false;

        float* channels[] = { block.channel (0), block.channel (1) };
        juce::AudioBuffer<float> buffer (channels, 2, block.numSamples());
        processor->processBlock (buffer, midi);
    }

    processor->releaseResources();
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: sumfloor-host-reference SCRIPT OUTPUT\n");
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    auto script = readScript (juce::File (juce::CharPointer_UTF8 (argv[1])));

    if (! script || ! render (*script) || ! writeOutput (script->blocks, juce::File (juce::CharPointer_UTF8 (argv[2]))))
    {
        std::fprintf (stderr, "sumfloor-host-reference: cannot render %s\n", argv[1]);
        return 1;
    }

    return 0;
}
