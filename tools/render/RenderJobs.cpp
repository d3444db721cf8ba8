#include "RenderJobs.h"

#include "FileIdentity.h"

#include <map>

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

// Files by what they are on disk, each with the input whose job owns it.
using Owners = std::map<FileIdentity, juce::File>;

// Why the job's files would overwrite an input other than its own, or a file
// that an earlier job writes, or an empty text. Files are compared by what they
// are on disk, so a folder reached through a link, or a hard link, is seen for
// what it is.
juce::String collision (const RenderJob& job, const Owners& inputs, const Owners& earlierOutputs)
{
    const auto own = identityOf (job.input);

    for (const auto& written : { job.output, job.plot })
    {
        const auto identity = written == juce::File() ? std::nullopt : identityOf (written);

        if (! identity)
            continue;

        if (const auto input = inputs.find (*identity); input != inputs.end() && ! (own && *own == *identity))
            return "the output " + written.getFullPathName() + " would overwrite the input " + input->second.getFullPathName();

        if (const auto other = earlierOutputs.find (*identity); other != earlierOutputs.end())
            return "the output " + written.getFullPathName() + " would overwrite the output of " + other->second.getFullPathName();
    }

    return {};
}

void addOwner (Owners& owners, const juce::File& file, const juce::File& owner)
{
    if (const auto identity = file == juce::File() ? std::nullopt : identityOf (file))
        owners.emplace (*identity, owner);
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

    Owners inputs, outputs;

    for (const auto& path : options.inputPaths)
        addOwner (inputs, resolve (path), resolve (path));

    for (const auto& path : options.inputPaths)
    {
        const auto input = resolve (path);
        RenderJob job { input, outputInFolder (folder, input, options.formatName), {}, options.formatName, options.settings, {}, options.overwrite };

        if (options.plotEach)
            job.plot = job.output.getSiblingFile (job.output.getFileName() + ".png");

        job.refusal = collision (job, inputs, outputs);
        addOwner (outputs, job.output, job.input);
        addOwner (outputs, job.plot, job.input);
        list.jobs.push_back (job);
    }

    return list;
}

} // namespace sumfloor::render
