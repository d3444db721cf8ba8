#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sumfloor::render
{

// Limits of the command line. The parameter ranges are those of the plug-in's
// parameters; out-of-range values are refused rather than clamped, so a typo
// never renders with a value the user did not ask for.
inline constexpr float minFreq = 20.0f, maxFreq = 500.0f, defaultFreq = 120.0f;
inline constexpr float minWidth = 0.0f, maxWidth = 200.0f, defaultWidth = 100.0f;
inline constexpr int defaultSlope = 24;
inline constexpr int minBlock = 1, maxBlock = 65536, defaultBlock = 512;

// What the command line asks for. Parameters left unset keep the processor's defaults.
struct RenderOptions
{
    enum class Mode { render, generate, help };

    Mode mode = Mode::render;
    std::string inputPath;
    std::string outputPath;
    std::optional<float> freq;
    std::optional<int> slopeIndex;
    std::optional<float> width;
    bool listen = false;
    int blockSize = defaultBlock;
};

struct ParseResult
{
    RenderOptions options;
    std::string error; // empty when the command line is valid
};

ParseResult parseCommandLine (const std::vector<std::string>& arguments);

std::string helpText();

} // namespace sumfloor::render
