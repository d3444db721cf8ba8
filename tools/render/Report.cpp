/*
 * Turns the outcome of a render job into text for people and into one line of JSON, and turns that
 * JSON back into a report. jsonLine builds the object from a job and its report, nesting the
 * settings and the readings as objects of their own, and reportFrom takes the parsed line apart
 * with the same keys. The job's paths are written but not read back, since a report does not hold
 * them. A value that does not apply is either written as null or left out, and the reader depends
 * on which.
 */
#include "Report.h"

#include "SumfloorParameterSpec.h"

#include <optional>

namespace sumfloor::render
{
namespace
{
// The keys of the JSON line, each written and read by the two functions below.
const juce::Identifier blockKey ("block"), inputKey ("input"), outputKey ("output"), plotKey ("plot"),
    settingsKey ("settings"), sampleRateKey ("sampleRate"), framesKey ("frames"), truncatedKey ("truncated"),
    readingsKey ("readings"), inKey ("in"), outKey ("out"), clippedKey ("clipped_samples"), peakKey ("peak_dbfs"),
    warningsKey ("warnings"), statusKey ("status"), errorKey ("error");
const juce::String okStatus ("ok"), failedStatus ("failed");

juce::var readingsObject (const WidthReadings& readings)
{
    // The var returned takes over the released object and counts references to it, so nothing here
    // deletes it.
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty (inKey, readings.in);
    object->setProperty (outKey, readings.out);
    return object.release();
}
} // namespace

juce::var settingsObject (const AppliedSettings& settings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty (params::freq::id, settings.freq);
    object->setProperty (params::slope::id, settings.slopeDbPerOctave);
    object->setProperty (params::width::id, settings.width);
    object->setProperty (params::listen::id, settings.listen);
    object->setProperty (blockKey, settings.blockSize);
    return object.release();
}

// A key that is missing or null reads as 0 or false, so this accepts any var without failing.
AppliedSettings settingsFrom (const juce::var& settings)
{
    return { (float) settings[params::freq::id], (int) settings[params::slope::id], (float) settings[params::width::id],
             (bool) settings[params::listen::id], (int) settings[blockKey] };
}

juce::String readingsText (const FileReport& report)
{
    return "input " + juce::String (report.readings.in, 1) + " %, output "
         + juce::String (report.readings.out, 1) + " %";
}

juce::String levelText (const FileReport& report)
{
    if (! report.clipping)
        return {};

    const auto& decibels = report.clipping->peakDecibels;
    // Only a positive peak needs a sign added, as negative numbers bring their own: 6.02 gives
    // "+6.0 dBFS", -3 gives "-3.0 dBFS". A peak without a value means silence.
    const auto peak = decibels ? (*decibels > 0.0 ? "+" : "") + juce::String (*decibels, 1) + " dBFS" : juce::String ("silent");
    const auto clipped = report.clipping->clippedSamples;
    return "; peak " + peak + ", " + juce::String (clipped) + (clipped == 1 ? " sample" : " samples") + " clipped";
}

juce::String jsonLine (const RenderJob& job, const FileReport& report)
{
    const auto ok = report.result.wasOk();
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty (inputKey, job.input.getFullPathName());
    object->setProperty (outputKey, job.output.getFullPathName());

    if (job.plot != juce::File())
        object->setProperty (plotKey, job.plot.getFullPathName());

    object->setProperty (settingsKey, settingsObject (report.settings));
    // An empty var becomes null in the JSON, so a failed job keeps these keys but shows no
    // numbers.
    object->setProperty (sampleRateKey, ok ? juce::var (report.sampleRate) : juce::var());
    object->setProperty (framesKey, ok ? juce::var (report.frames) : juce::var());
    object->setProperty (truncatedKey, ok ? juce::var (report.truncated) : juce::var());
    object->setProperty (readingsKey, ok ? readingsObject (report.readings) : juce::var());

    if (ok && report.clipping)
    {
        const auto& decibels = report.clipping->peakDecibels;
        object->setProperty (clippedKey, report.clipping->clippedSamples);
        object->setProperty (peakKey, decibels ? juce::var (*decibels) : juce::var());
    }

    if (! report.warnings.isEmpty())
        object->setProperty (warningsKey, report.warnings);

    object->setProperty (statusKey, ok ? okStatus : failedStatus);

    if (! ok)
        object->setProperty (errorKey, report.result.getErrorMessage());

    // The true keeps the whole object on one line.
    return juce::JSON::toString (juce::var (object.release()), true);
}

FileReport reportFrom (const juce::var& line)
{
    FileReport report;
    // Any status other than "ok", even a missing one, makes the report a failure.
    report.result = line[statusKey].toString() == okStatus ? juce::Result::ok() : juce::Result::fail (line[errorKey].toString());
    report.settings = settingsFrom (line[settingsKey]);

    if (const auto* warnings = line[warningsKey].getArray())
        for (const auto& warning : *warnings)
            report.warnings.add (warning.toString());

    // The nulls of a failed job convert to 0 and false here, so check the result before using
    // these values.
    report.frames = (juce::int64) line[framesKey];
    report.truncated = (bool) line[truncatedKey];
    report.sampleRate = (double) line[sampleRateKey];
    report.readings = { (float) line[readingsKey][inKey], (float) line[readingsKey][outKey] };

    // The clipped count decides whether there is a clip report, because the peak may be null for a
    // silent output and cannot tell the two cases apart.
    if (line.hasProperty (clippedKey))
    {
        const auto peak = line[peakKey];
        report.clipping = ClipReport { (juce::int64) line[clippedKey], peak.isVoid() ? std::nullopt : std::optional<double> ((double) peak) };
    }

    return report;
}

} // namespace sumfloor::render
