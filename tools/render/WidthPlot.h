#pragma once

#include "StagedFile.h"
#include "WidthTrace.h"

#include <juce_graphics/juce_graphics.h>

namespace sumfloor::render
{

// What the plot's heading names.
struct PlotCaption
{
    juce::String fileName;
    float crossoverHz = 0.0f;
    double durationSeconds = 0.0;
};

// The low-band width of input and output over the file, as the editor's meters
// showed it, in the editor's palette and font: the input line red above 15 % and
// blue below, as the IN meter; the output line orange, as the OUT meter; time in
// seconds (minutes for files of two minutes and more) along the bottom, percent
// up the side. Drawn with the software renderer, so it needs no display, and
// on one thread at a time: the renderer's glyph cache is made on first use
// without a lock, and each file renders in a process of its own.
juce::Image drawWidthPlot (const WidthTrace& trace, const PlotCaption& caption);

// A PNG written to a staged file beside the target and moved onto it only by
// commit() (replacing an existing one only with `overwrite`); anything not
// committed is removed.
class PlotFile
{
public:
    explicit PlotFile (const juce::File& targetFile);

    juce::Result write (const juce::Image& image);
    juce::Result commit (bool overwrite);

private:
    juce::File target;
    StagedFile staged;
};

} // namespace sumfloor::render
