#include "audio/SumfloorProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
constexpr int blocksPerTimerTick = 5; // 50 ms of audio between two editor timer ticks
constexpr int timerTicks = 20;        // one second

// A 60 Hz tone whose right channel lags the left by 50 degrees, plus a quieter
// 1 kHz tone in antiphase: a low band that is partly stereo, and stereo content
// above the crossover.
void fillTestSignal (juce::AudioBuffer<float>& buffer, int64_t firstSample)
{
    const auto lag = juce::degreesToRadians (50.0);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto t = (double) (firstSample + i) / sampleRate;
        const auto low = juce::MathConstants<double>::twoPi * 60.0 * t;
        const auto high = 0.05 * std::sin (juce::MathConstants<double>::twoPi * 1000.0 * t);
        buffer.setSample (0, i, (float) (0.2 * std::sin (low) + high));
        buffer.setSample (1, i, (float) (0.2 * std::sin (low - lag) - high));
    }
}

void runAudioAndTicks (SumfloorProcessor& processor, juce::Timer& editorTimer)
{
    processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    int64_t position = 0;

    for (int tick = 0; tick < timerTicks; ++tick)
    {
        for (int block = 0; block < blocksPerTimerTick; ++block)
        {
            fillTestSignal (buffer, position);
            processor.processBlock (buffer, midi);
            position += blockSize;
        }

        editorTimer.timerCallback();
    }
}

// The editor drawn at the scale, as a host on a screen of that density has the
// framework draw it: its logical pixels mapped to scale x scale device pixels,
// every path and glyph drawn at the device resolution.
juce::Image renderEditor (juce::Component& editor, float scale)
{
    juce::Image image { juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                        juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType() };
    juce::Graphics g { image };
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paintEntireComponent (g, true);
    return image;
}

// The scales a host on a high-density screen may give, 1 to 4.
constexpr double lowestScale = 1.0;
constexpr double highestScale = 4.0;

// The scale that the arguments give (1 when they name none), or 0 for arguments
// that are not [--scale S] <output.png> with S a number from 1 to 4.
double scaleFromArguments (const juce::StringArray& arguments)
{
    if (arguments.size() == 1)
        return arguments[0].startsWith ("-") ? 0.0 : 1.0;

    if (arguments.size() != 3 || arguments[0] != "--scale" || ! arguments[1].containsOnly ("0123456789."))
        return 0.0;

    const auto scale = arguments[1].getDoubleValue();
    return scale >= lowestScale && scale <= highestScale ? scale : 0.0;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream { file };

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::CharPointer_UTF8 (argv[i]));

    const auto scale = scaleFromArguments (arguments);

    if (scale == 0.0)
    {
        std::cerr << "usage: sumfloor-snapshot [--scale S] <output.png>   (S from 1 to 4, default 1)\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (arguments[arguments.size() - 1]);

    SumfloorProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    auto* editorTimer = dynamic_cast<juce::Timer*> (editor.get());

    if (editorTimer == nullptr)
        return 1;

    runAudioAndTicks (processor, *editorTimer);

    if (! writePng (renderEditor (*editor, (float) scale), output))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    std::cout << output.getFullPathName() << "\n";
    return 0;
}
