/*
 * Renders one job from an input file to an output file through a processor of its own, block by
 * block. renderFile sets the parameters first; render then makes its checks, opens both files and
 * hands the audio to BlockRenderer, which reads, processes, traces, writes and measures each
 * block. The report's figures are filled in, the plot drawn and the output committed after the
 * last block, so an earlier failure returns with nothing committed. Failures travel up as a
 * juce::Result into the report, and cancel is checked before the input is opened and again before
 * each block.
 */
#include "FileRenderer.h"

#include "AudioFileOutput.h"
#include "AudioFormats.h"
#include "FileIdentity.h"
#include "InputFile.h"
#include "WidthPlot.h"

#include "SumfloorParameterSpec.h"
#include "audio/SumfloorProcessor.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace sumfloor::render
{
namespace
{
constexpr int stereo = 2;

void setParameter (SumfloorProcessor& processor, const char* parameterID, float plainValue)
{
    // The setter takes a value from 0 to 1, so the plain value goes through the parameter's own
    // range first. The ID must be one the processor has, as getParameter gives null for others.
    auto* parameter = processor.apvts.getParameter (parameterID);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float parameterValue (const SumfloorProcessor& processor, const char* parameterID)
{
    // Gives the plain value, not the 0 to 1 form that setParameter has to pass.
    return processor.apvts.getRawParameterValue (parameterID)->load();
}

// Sets the parameters the settings give, and reads back what the processor now
// runs with (the width, for one, snaps to whole percent).
AppliedSettings applyParameters (SumfloorProcessor& processor, const RenderSettings& settings)
{
    // An option that was not given leaves the processor's default in place, which the read-back
    // below then reports. Listen has no such unset state, so it is set either way.
    if (settings.freq)
        setParameter (processor, params::freq::id, *settings.freq);

    if (settings.slopeIndex)
        setParameter (processor, params::slope::id, (float) *settings.slopeIndex);

    if (settings.width)
        setParameter (processor, params::width::id, *settings.width);

    setParameter (processor, params::listen::id, settings.listen ? 1.0f : 0.0f);

    // The slope parameter holds an index as a float; the table turns it into the decibels per
    // octave that the report shows.
    const auto slopeIndex = (size_t) parameterValue (processor, params::slope::id);
    return { parameterValue (processor, params::freq::id),
             params::slope::decibelsPerOctave[slopeIndex],
             parameterValue (processor, params::width::id),
             parameterValue (processor, params::listen::id) >= 0.5f,
             settings.blockSize };
}

// The input's bit depth if the format writes it, otherwise the nearest one it
// writes, the higher of two equally near: also for an output in the input's
// own format, which may read depths it does not write (FLAC of 8 or 32 bits).
int bitDepthFor (juce::AudioFormat& format, int inputBits)
{
    auto best = inputBits;
    // Starts at the largest distance so that the first depth offered replaces the input's own,
    // which stays only when the format offers none.
    auto bestDistance = std::numeric_limits<int>::max();

    for (const auto bits : format.getPossibleBitDepths())
    {
        const auto distance = std::abs (bits - inputBits);

        // With 16 and 24 bits offered, an input of 32 gets 24 (8 away, not 16), one of 8 gets 16,
        // and one of 20, which is 4 from both, gets 24 by the tie rule.
        if (distance < bestDistance || (distance == bestDistance && bits > best))
        {
            best = bits;
            bestDistance = distance;
        }
    }

    return best;
}

juce::Result checkPlotPath (const juce::File& plot)
{
    // An empty File means that no plot was asked for, so there is no path to check.
    if (plot == juce::File())
        return juce::Result::ok();

    if (plot.isDirectory())
        return juce::Result::fail ("cannot write plot " + plot.getFullPathName() + ": it is a folder");

    if (! plot.getParentDirectory().isDirectory())
        return juce::Result::fail ("cannot write plot " + plot.getFullPathName() + ": folder "
                                   + plot.getParentDirectory().getFullPathName() + " does not exist");

    return juce::Result::ok();
}

// Without --overwrite, an existing output or plot is refused before any work.
juce::Result checkNotExisting (const RenderJob& job)
{
    for (const auto& written : { job.output, job.plot })
        if (! job.overwrite && written != juce::File() && written.exists())
            return juce::Result::fail (existingFileRefusal (written));

    return juce::Result::ok();
}

// The format and bit depth the output is written in.
struct OutputFormat
{
    // Owned by the AudioFormatManager it came from, which must therefore outlive this.
    juce::AudioFormat* format = nullptr;
    int bitsPerSample = 0;
    juce::StringPairArray metadata;
};

OutputFormat outputFormatFor (juce::AudioFormatManager& formats, const juce::AudioFormatReader& reader,
                              const juce::String& formatName)
{
    auto* inputFormat = formatOf (formats, reader);
    jassert (inputFormat != nullptr);

    // The manager hands back its registered instance, so naming the input's own format gives the
    // same pointer as leaving the name empty, and the metadata is kept in both cases.
    auto* format = formatName.isEmpty() ? inputFormat : formats.findFormatForFileExtension ("." + formatName);
    jassert (format != nullptr);

    // Metadata keys are particular to each format, so they go along only within one.
    return { format, bitDepthFor (*format, (int) reader.bitsPerSample),
             format == inputFormat ? reader.metadataValues : juce::StringPairArray() };
}

// The highest quality the format offers: the encoder's best for Ogg Vorbis;
// formats without quality options ignore it.
int bestQualityIndex (juce::AudioFormat& format)
{
    // Without quality options the size is 0 and the index would be -1, so it is raised to 0.
    return juce::jmax (0, format.getQualityOptions().size() - 1);
}

// Runs the whole input through the processor, reusing one buffer. It keeps references to the
// processor, job and input, so all three must outlive it; readings, trace and levels are complete
// once run has succeeded.
class BlockRenderer
{
public:
    BlockRenderer (SumfloorProcessor& processorToUse, const RenderJob& jobToRun, InputFile& source)
        : processor (processorToUse),
          job (jobToRun),
          blockSize (jobToRun.settings.blockSize),
          input (source),
          reader (*source.reader),
          buffer (stereo, blockSize),
          trace (reader.sampleRate)
    {
        // The block size given here is the largest the processor will be handed; the last block
        // may be shorter.
        processor.setPlayConfigDetails (stereo, stereo, reader.sampleRate, blockSize);
        processor.prepareToPlay (reader.sampleRate, blockSize);
    }

    // Renders up to the input's length, which reading may cut to the frames the
    // file holds.
    juce::Result run (AudioFileOutput& output, const std::atomic<bool>& cancel, const ProgressCallback& progress)
    {
        // The length is read afresh on each pass, because input.read may shorten it while the loop
        // runs.
        for (juce::int64 position = 0; position < reader.lengthInSamples; position += blockSize)
        {
            if (cancel.load())
                return juce::Result::fail (interruptedError (job));

            // With blocks of 512 and 1200 frames, the passes take 512, 512 and 1200 - 1024 = 176
            // frames.
            const auto numSamples = (int) juce::jmin ((juce::int64) blockSize, reader.lengthInSamples - position);
            juce::AudioBuffer<float> readBlock (buffer.getArrayOfWritePointers(), stereo, numSamples);
            const auto held = input.read (readBlock, position);

            if (held < 0)
                return juce::Result::fail ("cannot read " + juce::String (numSamples) + " samples at " + juce::String (position)
                                           + " of " + job.input.getFullPathName());

            // Both block views point into the same buffer without copying. This one covers just
            // the frames actually held, so that nothing past the end of the audio is processed or
            // written.
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), stereo, held);
            processor.processBlock (block, midi);
            // Must follow processBlock, so that the readings belong to the block that ends at this
            // position.
            trace.blockPublished (position + held, readings());
            count (block);

            if (const auto written = output.write (block); written.failed())
                return written;

            progress (fractionDone (position + held));
        }

        // Uses the length as it stands after reading, so that the trace ends where the audio does.
        trace.finish (reader.lengthInSamples);
        return juce::Result::ok();
    }

    // Reading may cut the input's length to the frames done, down to none.
    double fractionDone (juce::int64 framesDone) const
    {
        return reader.lengthInSamples > 0 ? (double) framesDone / (double) reader.lengthInSamples : 1.0;
    }

    WidthReadings readings() const
    {
        return { processor.widthBelowIn.load(), processor.widthBelowOut.load() };
    }

    const WidthTrace& widthTrace() const { return trace; }

    ClipReport levels() const
    {
        // A peak of 0.5 gives about -6.02 dB. Silence gives no value, as the logarithm of 0 is
        // minus infinity.
        return { clippedSamples, peak > 0.0f ? std::optional<double> (20.0 * std::log10 ((double) peak)) : std::nullopt };
    }

private:
    void count (const juce::AudioBuffer<float>& block)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto magnitude = std::abs (block.getSample (channel, i));
                peak = juce::jmax (peak, magnitude);
                // A sample at exactly 1 counts as full scale, not beyond it.
                clippedSamples += magnitude > 1.0f ? 1 : 0;
            }
    }

    // The order of these members matters: buffer is built from blockSize and trace from reader, so
    // both must be declared, and thus initialised, before them.
    SumfloorProcessor& processor;
    const RenderJob& job;
    const int blockSize;
    InputFile& input;
    juce::AudioFormatReader& reader;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    WidthTrace trace;
    juce::int64 clippedSamples = 0; // samples beyond full scale, of both channels
    float peak = 0.0f;              // the largest magnitude, before clipping (1 is full scale)
};

juce::Result render (const RenderJob& job, SumfloorProcessor& processor, const std::atomic<bool>& cancel,
                     const ProgressCallback& progress, FileReport& report)
{
    // A job refused in advance still comes through here, so that its report carries the applied
    // settings like any other.
    if (job.refusal.isNotEmpty())
        return juce::Result::fail (job.refusal);

    if (cancel.load())
        return juce::Result::fail (interruptedError (job));

    juce::AudioFormatManager formats;
    registerFormats (formats);

    InputFile input;

    if (const auto opened = openInput (formats, job.input, input); opened.failed())
        return opened;

    auto& reader = *input.reader;

    // Comes before the output is opened, and compares identities so that a link to the input is
    // caught too.
    if (isSameFile (job.input, job.output))
        return juce::Result::fail ("the output " + job.output.getFullPathName() + " is the input file");

    if (job.plot != juce::File() && isSameFile (job.input, job.plot))
        return juce::Result::fail ("the plot " + job.plot.getFullPathName() + " is the input file");

    const auto target = outputFormatFor (formats, reader, job.formatName);

    // All three checks run while the list is built; the loop then returns the first failure in
    // this order, so a plot path that is a folder is reported as such and not as an existing file.
    for (const auto& checked : { checkOutputPath (job.output, *target.format), checkPlotPath (job.plot), checkNotExisting (job) })
        if (checked.failed())
            return checked;

    if (const auto refusal = rateRefusal (*target.format, reader.sampleRate))
        return juce::Result::fail ("cannot write " + job.output.getFullPathName() + ": " + *refusal);

    AudioFileOutput output (job.output);

    // The output has two channels whatever the input has.
    if (const auto opened = output.open (*target.format, reader.sampleRate, stereo, target.bitsPerSample,
                                         target.metadata, bestQualityIndex (*target.format));
        opened.failed())
        return opened;

    BlockRenderer renderer (processor, job, input);

    if (const auto rendered = renderer.run (output, cancel, progress); rendered.failed())
        return rendered;

    // Read after run, because the frame count and truncation are settled by reading the input to
    // its end.
    report.warnings = input.warnings();
    report.frames = reader.lengthInSamples;
    report.truncated = input.truncated();
    report.sampleRate = reader.sampleRate;
    report.readings = renderer.readings();

    // Floating-point and lossy outputs have no integer full scale to clip at, so their report
    // leaves clipping empty.
    if (! isLossy (*target.format) && ! output.writesFloatingPoint())
        report.clipping = renderer.levels();

    if (job.plot == juce::File())
        return output.commit (*target.format, reader.lengthInSamples, job.overwrite);

    // Takes the frequency the processor really ran with, which renderFile put in the report
    // beforehand. The duration is in seconds: 96,000 frames at 48,000 Hz make 2.
    const PlotCaption caption { job.input.getFileName(), report.settings.freq, (double) reader.lengthInSamples / reader.sampleRate };
    PlotFile plot (job.plot);

    // The plot is drawn and written before the output is committed, so that a failure here still
    // leaves the output uncommitted.
    if (const auto drawn = plot.write (drawWidthPlot (renderer.widthTrace(), caption)); drawn.failed())
        return drawn;

    if (const auto committed = output.commit (*target.format, reader.lengthInSamples, job.overwrite); committed.failed())
        return committed;

    // The output is in place, and an output it replaced is gone: it is kept
    // whatever happens to the plot, so that the user is never left with neither.
    if (const auto committed = plot.commit (job.overwrite); committed.failed())
        return juce::Result::fail (committed.getErrorMessage() + " (the output " + job.output.getFullPathName() + " was written)");

    return juce::Result::ok();
}
} // namespace

FileReport renderFile (const RenderJob& job, const std::atomic<bool>& cancel, const ProgressCallback& progress)
{
    SumfloorProcessor processor;
    FileReport report;
    // Must come before render, which uses these settings for the plot's caption; it also means
    // that a failed job still reports them.
    report.settings = applyParameters (processor, job.settings);
    report.result = render (job, processor, cancel, progress, report);
    return report;
}

AppliedSettings appliedSettingsFor (const RenderSettings& settings)
{
    // A throwaway processor that is never prepared or given audio: setting the parameters and
    // reading them back is enough.
    SumfloorProcessor processor;
    return applyParameters (processor, settings);
}

juce::String interruptedError (const RenderJob& job)
{
    return "rendering " + job.input.getFullPathName() + " was interrupted";
}

} // namespace sumfloor::render
