// The editor's paint with the software renderer into an image, as the editor tests
// render it: the whole window, as after a knob move, and the meter region that the
// editor's timer repaints 20 times a second; each at scale 1 and at 2, as on a
// high-density screen, where the host scales the editor's logical pixels and the
// image has four times the device pixels.

#include "BenchmarkCounters.h"

#include "audio/SumfloorProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace
{
// The area the timer repaints: the meter panel with a 4 px margin.
const juce::Rectangle<int> meterRegion { 436, 130, 168, 168 };

void paintEditor (benchmark::State& state, const juce::Rectangle<int>* clip, float scale)
{
    SumfloorProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditorIfNeeded() };
    editor->setVisible (true);

    // Readings on both meters, settled on the display, so the bars are drawn.
    processor.widthBelowIn.store (85.0f);
    processor.widthBelowOut.store (12.0f);

    if (auto* timer = dynamic_cast<juce::Timer*> (editor.get()))
        for (int tick = 0; tick < 60; ++tick)
            timer->timerCallback();

    juce::Image image { juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * scale),
                        juce::roundToInt ((float) editor->getHeight() * scale), true, juce::SoftwareImageType() };
    const auto probe = (meterRegion.getCentre().toFloat() * scale).toInt();

    for (auto _ : state)
    {
        juce::Graphics g { image };
        g.addTransform (juce::AffineTransform::scale (scale));

        if (clip != nullptr)
            g.reduceClipRegion (*clip);

        editor->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (probe.x, probe.y));
    }

    sumfloor::bench::reportPerPaint (state);
}

void editorFullPaint (benchmark::State& state) { paintEditor (state, nullptr, 1.0f); }
void editorMeterRepaint (benchmark::State& state) { paintEditor (state, &meterRegion, 1.0f); }
void editorFullPaintAt2x (benchmark::State& state) { paintEditor (state, nullptr, 2.0f); }
void editorMeterRepaintAt2x (benchmark::State& state) { paintEditor (state, &meterRegion, 2.0f); }
} // namespace

BENCHMARK (editorFullPaint)->Unit (benchmark::kMicrosecond)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (editorMeterRepaint)->Unit (benchmark::kMicrosecond)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (editorFullPaintAt2x)->Unit (benchmark::kMicrosecond)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
BENCHMARK (editorMeterRepaintAt2x)->Unit (benchmark::kMicrosecond)->Apply ([] (auto* b) { sumfloor::bench::addMinimum (b); });
