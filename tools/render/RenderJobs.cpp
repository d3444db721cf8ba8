#include "RenderJobs.h"

#include "FileIdentity.h"

namespace sumfloor::render
{
namespace
{
juce::File resolve (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

juce::File outputInFolder (const juce::File& folder, const juce::File& input, const std::string& formatName)
{
    const auto output = folder.getChildFile (input.getFileName());
    return formatName.empty() ? output : output.withFileExtension ("." + juce::String (formatName));
}

// Why the job's files would overwrite a file that an input or an earlier job
// owns, or an empty text. Files are compared by what they are on disk, so a
// folder reached through a link, or a hard link, is seen for what it is.
juce::String collision (const RenderJob& job, const std::vector<RenderJob>& earlier, const juce::Array<juce::File>& inputs)
{
    for (const auto& written : { job.output, job.plot })
    {
        if (written == juce::File())
            continue;

        for (const auto& input : inputs)
            if (isSameFile (written, input) && ! isSameFile (input, job.input))
                return "the output " + written.getFullPathName() + " would overwrite the input " + input.getFullPathName();

        for (const auto& other : earlier)
            if (isSameFile (written, other.output) || (other.plot != juce::File() && isSameFile (written, other.plot)))
                return "the output " + written.getFullPathName() + " would overwrite the output of " + other.input.getFullPathName();
    }

    return {};
}
} // namespace

JobList makeJobs (const RenderOptions& options)
{
    JobList list;

    if (! options.isBatch())
    {
        list.jobs.push_back ({ resolve (options.inputPaths.front()), resolve (options.outputPath),
                               options.plotPath.empty() ? juce::File() : resolve (options.plotPath),
                               options.formatName, options.settings, {}, options.overwrite });
        return list;
    }

    const auto folder = resolve (options.outputDir);

    if (! folder.isDirectory())
    {
        list.error = "--out-dir " + folder.getFullPathName() + (folder.exists() ? " is not a folder" : " does not exist");
        return list;
    }

    juce::Array<juce::File> inputs;

    for (const auto& path : options.inputPaths)
        inputs.add (resolve (path));

    for (const auto& input : inputs)
    {
        RenderJob job { input, outputInFolder (folder, input, options.formatName), {}, options.formatName, options.settings, {}, options.overwrite };

        if (options.plotEach)
            job.plot = job.output.getSiblingFile (job.output.getFileName() + ".png");

        job.refusal = collision (job, list.jobs, inputs);
        list.jobs.push_back (job);
    }

    return list;
}

} // namespace sumfloor::render
