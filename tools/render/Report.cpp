#include "Report.h"

#include <cmath>
#include <optional>

namespace sumfloor::render
{
juce::var settingsObject (const AppliedSettings& settings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("freq", settings.freq);
    object->setProperty ("slope", settings.slopeDbPerOctave);
    object->setProperty ("width", settings.width);
    object->setProperty ("listen", settings.listen);
    object->setProperty ("block", settings.blockSize);
    return object.release();
}

namespace
{
juce::var readingsObject (const WidthReadings& readings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("in", readings.in);
    object->setProperty ("out", readings.out);
    return object.release();
}
} // namespace

juce::String readingsText (const FileReport& report)
{
    return "input " + juce::String (report.readings.in, 1) + " %, output "
         + juce::String (report.readings.out, 1) + " %";
}

namespace
{
std::optional<double> peakDecibels (const ClipReport& clipping)
{
    if (clipping.peak <= 0.0f)
        return std::nullopt;

    return 20.0 * std::log10 ((double) clipping.peak);
}
} // namespace

juce::String levelText (const FileReport& report)
{
    if (! report.clipping)
        return {};

    const auto decibels = peakDecibels (*report.clipping);
    const auto peak = decibels ? (*decibels > 0.0 ? "+" : "") + juce::String (*decibels, 1) + " dBFS" : juce::String ("silent");
    const auto clipped = report.clipping->clippedSamples;
    return "; peak " + peak + ", " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " clipped";
}

juce::String jsonLine (const RenderJob& job, const FileReport& report)
{
    const auto ok = report.result.wasOk();
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("input", job.input.getFullPathName());
    object->setProperty ("output", job.output.getFullPathName());

    if (job.plot != juce::File())
        object->setProperty ("plot", job.plot.getFullPathName());

    object->setProperty ("settings", settingsObject (report.settings));
    object->setProperty ("sampleRate", ok ? juce::var (report.sampleRate) : juce::var());
    object->setProperty ("frames", ok ? juce::var (report.frames) : juce::var());
    object->setProperty ("truncated", ok ? juce::var (report.truncated) : juce::var());
    object->setProperty ("readings", ok ? readingsObject (report.readings) : juce::var());

    if (ok && report.clipping)
    {
        const auto decibels = peakDecibels (*report.clipping);
        object->setProperty ("clipped_samples", report.clipping->clippedSamples);
        object->setProperty ("peak_dbfs", decibels ? juce::var (*decibels) : juce::var());
    }

    object->setProperty ("status", ok ? "ok" : "failed");

    if (! ok)
        object->setProperty ("error", report.result.getErrorMessage());

    return juce::JSON::toString (juce::var (object.release()), true);
}

} // namespace sumfloor::render
