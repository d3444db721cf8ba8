#include "Report.h"

namespace sumfloor::render
{
namespace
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
    object->setProperty ("readings", ok ? readingsObject (report.readings) : juce::var());
    object->setProperty ("status", ok ? "ok" : "failed");

    if (! ok)
        object->setProperty ("error", report.result.getErrorMessage());

    return juce::JSON::toString (juce::var (object.release()), true);
}

} // namespace sumfloor::render
