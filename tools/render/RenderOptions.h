#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sumfloor::render
{

// Limits of the command line that are the renderer's own; the parameter ranges
// and defaults are the plug-in's (SumfloorParameterSpec.h). Out-of-range values
// are refused rather than clamped, so a typo never renders with a value the
// user did not ask for.
inline constexpr int minBlock = 1, maxBlock = 65536, defaultBlock = 512;
inline constexpr int minJobs = 1, maxJobs = 256;

// The file formats --format names, each by its usual file extension.
inline const std::vector<std::string> formatNames { "wav", "aiff", "flac", "ogg" };

// Parameter values for the processor; those left unset keep its defaults.
struct RenderSettings
{
    std::optional<float> freq;
    std::optional<int> slopeIndex;
    std::optional<float> width;
    bool listen = false;
    int blockSize = defaultBlock;
};

// What the command line asks for.
struct RenderOptions
{
    enum class Mode { render, generate, help };

    Mode mode = Mode::render;
    std::vector<std::string> inputPaths;
    std::string outputPath;  // one input: the output file; with --generate: the test signal
    std::string outputDir;   // with --out-dir: the folder for the outputs of any number of inputs
    std::string formatName;  // one of formatNames, or empty to keep each input's format
    std::string plotPath;    // one input: where the width plot goes, or empty for none
    bool plotEach = false;   // with --out-dir: a plot beside each output
    bool json = false;
    bool overwrite = false;  // replace existing outputs and plots; refuse them otherwise
    int jobs = 1;
    RenderSettings settings;

    bool isBatch() const { return ! outputDir.empty(); }
};

struct ParseResult
{
    RenderOptions options;
    std::string error; // empty when the command line is valid
};

// defaultJobs is what --jobs is when not given: the number of cores.
ParseResult parseCommandLine (const std::vector<std::string>& arguments, int defaultJobs);

std::string helpText();

} // namespace sumfloor::render
