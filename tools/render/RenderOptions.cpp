#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sumfloor::render
{
namespace
{
constexpr int slopeChoices[] = { 12, 24, 48 };

// A number that fills the whole argument, or nothing.
std::optional<double> parseNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;

    errno = 0;
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    if (errno != 0 || end != text.c_str() + text.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::string formatNumber (double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string rangeError (const std::string& option, const std::string& value, double low, double high, const std::string& unit)
{
    return option + " " + value + " is out of range: must be " + formatNumber (low) + " to " + formatNumber (high) + unit;
}

std::optional<int> slopeIndexFor (double dbPerOctave)
{
    for (int index = 0; index < 3; ++index)
        if (dbPerOctave == slopeChoices[index])
            return index;

    return std::nullopt;
}

class Parser
{
public:
    explicit Parser (const std::vector<std::string>& argumentsToParse) : arguments (argumentsToParse) {}

    ParseResult run()
    {
        std::vector<std::string> paths;

        for (position = 0; position < arguments.size() && result.error.empty(); ++position)
        {
            const auto& argument = arguments[position];

            if (argument == "--help" || argument == "-h")
                return helpRequested();

            if (argument.rfind ("--", 0) == 0)
                parseOption (argument);
            else
                paths.push_back (argument);
        }

        if (result.error.empty())
            assignPaths (paths);

        return result;
    }

private:
    ParseResult helpRequested()
    {
        ParseResult help;
        help.options.mode = RenderOptions::Mode::help;
        return help;
    }

    void parseOption (const std::string& option)
    {
        auto& options = result.options;

        if (option == "--listen")
            options.listen = true;
        else if (option == "--generate")
            options.mode = RenderOptions::Mode::generate;
        else if (option == "--freq")
            readRanged (option, minFreq, maxFreq, " Hz", [&] (double v) { options.freq = (float) v; });
        else if (option == "--width")
            readRanged (option, minWidth, maxWidth, " %", [&] (double v) { options.width = (float) v; });
        else if (option == "--block")
            readBlock (option);
        else if (option == "--slope")
            readSlope (option);
        else
            result.error = "unknown option " + option + " (see --help)";
    }

    std::optional<std::string> nextValue (const std::string& option)
    {
        if (position + 1 >= arguments.size())
        {
            result.error = option + " needs a value (see --help)";
            return std::nullopt;
        }

        return arguments[++position];
    }

    std::optional<double> nextNumber (const std::string& option, std::string& text)
    {
        const auto value = nextValue (option);

        if (! value)
            return std::nullopt;

        text = *value;
        const auto number = parseNumber (text);

        if (! number)
            result.error = option + " needs a number, not '" + text + "'";

        return number;
    }

    template <typename Assign>
    void readRanged (const std::string& option, double low, double high, const std::string& unit, Assign&& assign)
    {
        std::string text;

        if (const auto number = nextNumber (option, text))
        {
            if (*number < low || *number > high)
                result.error = rangeError (option, text, low, high, unit);
            else
                assign (*number);
        }
    }

    void readBlock (const std::string& option)
    {
        std::string text;

        if (const auto number = nextNumber (option, text))
        {
            if (*number < minBlock || *number > maxBlock || *number != std::floor (*number))
                result.error = option + " " + text + " is out of range: must be a whole number from "
                             + std::to_string (minBlock) + " to " + std::to_string (maxBlock) + " samples";
            else
                result.options.blockSize = (int) *number;
        }
    }

    void readSlope (const std::string& option)
    {
        std::string text;

        if (const auto number = nextNumber (option, text))
        {
            if (const auto index = slopeIndexFor (*number))
                result.options.slopeIndex = index;
            else
                result.error = option + " " + text + " is out of range: must be 12, 24 or 48 (dB/oct)";
        }
    }

    void assignPaths (const std::vector<std::string>& paths)
    {
        auto& options = result.options;
        const auto generating = options.mode == RenderOptions::Mode::generate;
        const auto expected = generating ? 1u : 2u;

        if (paths.size() != expected)
        {
            result.error = generating ? "--generate needs exactly one output file (see --help)"
                                      : "needs an input and an output file (see --help)";
            return;
        }

        options.outputPath = paths.back();

        if (! generating)
            options.inputPath = paths.front();
    }

    const std::vector<std::string>& arguments;
    size_t position = 0;
    ParseResult result;
};
} // namespace

ParseResult parseCommandLine (const std::vector<std::string>& arguments)
{
    return Parser (arguments).run();
}

std::string helpText()
{
    std::ostringstream text;
    text << "Usage: sumfloor-render IN OUT [options]\n"
            "       sumfloor-render --generate OUT\n"
            "\n"
            "Runs a stereo audio file through the Sumfloor processor: below the crossover\n"
            "the side signal is removed, so the low band becomes mono; above it the width\n"
            "is kept, narrowed or widened. OUT is written in the format, sample rate and\n"
            "bit depth of IN. Reads and writes WAV and AIFF (this build has no FLAC or Ogg\n"
            "Vorbis support; AIFF is written at 8, 16 or 24 bits, WAV at 8, 16, 24 or 32,\n"
            "with 32-bit WAV written as floating point).\n"
            "\n"
            "Options:\n"
            "  --freq HZ       crossover frequency, " << minFreq << " to " << maxFreq << " Hz (default " << defaultFreq << ")\n"
         << "  --slope DB      crossover slope, 12, 24 or 48 dB/oct (default " << defaultSlope << ")\n"
         << "  --width PCT     stereo width above the crossover, " << minWidth << " to " << maxWidth
         << " % (default " << defaultWidth << ";\n"
            "                  0 makes the highs mono too, 200 doubles their side level)\n"
         << "  --listen        write only the low side content the crossover removes (default off)\n"
         << "  --block N       samples per processing block, " << minBlock << " to " << maxBlock << " (default " << defaultBlock << ")\n"
         << "  --generate      write a 4-second stereo test signal to OUT (.wav or .aiff, 24-bit, 48 kHz)\n"
            "                  with wide low content and stereo highs, instead of rendering\n"
            "  --help          show this text\n"
            "\n"
            "At the end the low-band width of input and output is printed, in percent\n"
            "(0 mono, 100 equal mid and side energy, 200 no mid energy). OUT is written\n"
            "to a temporary file beside it and renamed only when complete; on any error\n"
            "no output file is left and the exit status is non-zero.\n";
    return text.str();
}

} // namespace sumfloor::render
