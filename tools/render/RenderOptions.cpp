/*
 * Turns the command line into options or one error text, and builds the help text. The parser
 * walks the arguments once, storing each option's checked value and collecting the other arguments
 * as paths; only after the walk does it check the plot options and share out the paths, because
 * both depend on options that may stand anywhere. Its methods report a problem by setting the
 * error in the result they share, which ends the walk, so the first problem is the one reported.
 * Range checks and help text read the same constants, so the limits shown are the limits applied.
 */
#include "RenderOptions.h"

#include "SumfloorParameterSpec.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace sumfloor::render
{
namespace
{
// A number that fills the whole argument, or nothing.
std::optional<double> parseNumber (const std::string& text)
{
    // An empty text would pass the end test below, because strtod would stop at its start, which
    // is also its end, and it would count as 0.
    if (text.empty())
        return std::nullopt;

    // strtod sets errno on failure but does not clear it on success, so a value left by an earlier
    // call would refuse a good number.
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtod (text.c_str(), &end);

    // Each test catches something else: errno a number too large for a double such as 1e999, the
    // end pointer trailing text as in "80Hz", and isfinite the words "inf" and "nan", which strtod
    // accepts.
    if (errno != 0 || end != text.c_str() + text.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// A whole number in decimal digits that fills the whole argument, or nothing.
std::optional<long long> parseWholeNumber (const std::string& text)
{
    if (text.empty())
        return std::nullopt;

    errno = 0;
    char* end = nullptr;
    // Base 10 is fixed, so "010" is ten and not octal eight, and "0x10" stops at the x and is
    // refused below.
    const auto value = std::strtoll (text.c_str(), &end, 10);

    // "48.0" is refused here, as reading stops at the point; digits beyond the range of long long
    // set errno.
    if (errno != 0 || end != text.c_str() + text.size())
        return std::nullopt;

    return value;
}

// A stream drops trailing zeros, so 20.0 becomes "20" where std::to_string would give "20.000000".
std::string formatNumber (double value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// "a, b or c"
std::string listOfChoices (const std::vector<std::string>& choices)
{
    std::string text;

    // The first item is tested before the last, so a list of one gives just its name. Two give "a
    // or b", three "a, b or c".
    for (size_t i = 0; i < choices.size(); ++i)
        text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];

    return text;
}

// The slopes as text, for the error message and the help alike, so a slope added to the table
// shows up in both.
std::vector<std::string> slopeTexts()
{
    std::vector<std::string> texts;

    for (const auto dbPerOctave : params::slope::decibelsPerOctave)
        texts.push_back (std::to_string (dbPerOctave));

    return texts;
}

// Takes the value as the user typed it, so the message quotes the argument and not a reformatted
// number.
std::string rangeError (const std::string& option, const std::string& value, double low, double high, const std::string& unit)
{
    return option + " " + value + " is out of range: must be " + formatNumber (low) + " to " + formatNumber (high) + unit;
}

// Settings hold a slope as its place in the table, not in decibels. A slope that is not in the
// table gives nothing; there is no rounding to the nearest.
std::optional<int> slopeIndexFor (long long dbPerOctave)
{
    const auto& choices = params::slope::decibelsPerOctave;

    for (size_t index = 0; index < choices.size(); ++index)
        if (dbPerOctave == choices[index])
            return (int) index;

    return std::nullopt;
}

bool endsWith (const std::string& text, const std::string& ending)
{
    // The length is tested first because the subtraction is unsigned: for a text shorter than the
    // ending it would wrap round to a huge position. Case counts, so ".PNG" does not match ".png".
    return text.size() >= ending.size() && text.compare (text.size() - ending.size(), ending.size(), ending) == 0;
}

// Good for one run: options and error gather in the result, and nothing resets them.
class Parser
{
public:
    Parser (const std::vector<std::string>& argumentsToParse, int defaultJobs)
        : arguments (argumentsToParse)
    {
        // A processor count outside the limits is quietly brought inside them, whereas a --jobs
        // value outside them is an error.
        result.options.jobs = std::clamp (defaultJobs, minJobs, maxJobs);
    }

    // Each argument reads the same wherever it stands: an option's meaning
    // depends on no other option. After "--" every argument is a path.
    ParseResult run()
    {
        std::vector<std::string> paths;
        auto optionsEnded = false;

        // The position is a member because nextValue moves it on. For "--freq 120 a.wav", reading
        // --freq moves it from 0 to 1, and the loop then steps to 2, so 120 is not taken for a
        // path.
        for (position = 0; position < arguments.size() && result.error.empty(); ++position)
        {
            const auto& argument = arguments[position];

            // The order of the tests matters: "--" has to be caught before the prefix test, which
            // would pass it on as an unknown option. An argument with a single dash other than -h
            // is a path.
            if (optionsEnded)
                paths.push_back (argument);
            else if (argument == "--")
                optionsEnded = true;
            else if (argument == "--help" || argument == "-h")
                return helpRequested();
            else if (argument.rfind ("--", 0) == 0)
                parseOption (argument);
            else
                paths.push_back (argument);
        }

        // Both checks wait for the end of the walk, as --out-dir may come after --plot or after
        // the paths. Each runs only while there is no error, so it cannot replace an earlier one.
        if (result.error.empty())
            checkPlots();

        if (result.error.empty())
            assignPaths (paths);

        return result;
    }

private:
    // Starts from a fresh result, dropping what was read so far, and skips the checks on paths, so
    // --help works without any file. An error before it in the line has already ended the walk.
    ParseResult helpRequested()
    {
        ParseResult help;
        help.options.mode = RenderOptions::Mode::help;
        return help;
    }

    // Names must match whole, so "--freq=120" is unknown; the value is the next argument. An
    // option given twice keeps its last value, as each reading overwrites the one before.
    void parseOption (const std::string& option)
    {
        auto& options = result.options;
        auto& settings = options.settings;

        if (option == "--listen")
            settings.listen = true;
        else if (option == "--generate")
            options.mode = RenderOptions::Mode::generate;
        else if (option == "--json")
            options.json = true;
        else if (option == "--overwrite")
            options.overwrite = true;
        else if (option == "--freq")
            readRanged (option, params::freq::minimum, params::freq::maximum, params::freq::unitSuffix,
                        [&] (double v) { settings.freq = (float) v; });
        else if (option == "--width")
            readRanged (option, params::width::minimum, params::width::maximum, params::width::unitSuffix,
                        [&] (double v) { settings.width = (float) v; });
        else if (option == "--block")
            readWholeNumber (option, minBlock, maxBlock, " samples", settings.blockSize);
        else if (option == "--jobs")
            readWholeNumber (option, minJobs, maxJobs, "", options.jobs);
        else if (option == "--slope")
            readSlope (option);
        else if (option == "--format")
            readFormat (option);
        else if (option == "--out-dir")
            readText (option, options.outputDir);
        else if (option == "--plot")
            readPlot (option);
        else if (option == "--plots")
            options.plotEach = true;
        else
            result.error = "unknown option " + option + " (see --help)";
    }

    // Takes the next argument whatever it looks like, so a negative number reaches the range check
    // and a name starting with -- can be a value. Nothing is returned only with the error already
    // set, so callers add no message of their own.
    std::optional<std::string> nextValue (const std::string& option)
    {
        if (position + 1 >= arguments.size())
        {
            result.error = option + " needs a value (see --help)";
            return std::nullopt;
        }

        // Moves on before reading, which leaves the position on the value; the loop in run then
        // steps past it.
        return arguments[++position];
    }

    void readText (const std::string& option, std::string& target)
    {
        if (const auto value = nextValue (option))
            target = *value;
    }

    // Gives the number and also, through text, the argument as typed, which callers quote in their
    // range errors. An empty return means that the error is set.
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

    // Calls assign only for a number within the limits, so a refused value leaves the setting as
    // it was.
    template <typename Assign>
    void readRanged (const std::string& option, double low, double high, const std::string& unit, Assign&& assign)
    {
        std::string text;

        if (const auto number = nextNumber (option, text))
        {
            // Both limits are allowed values. NaN would slip through these comparisons, but
            // parseNumber has refused it by now.
            if (*number < low || *number > high)
                result.error = rangeError (option, text, low, high, unit);
            else
                assign (*number);
        }
    }

    // A number that is not whole is out of range, one that is no number at all is not.
    void readWholeNumber (const std::string& option, int low, int high, const std::string& unit, int& target)
    {
        std::string text;

        // Parsed twice to tell two mistakes apart. "abc" fails here and is reported as no number;
        // "1.5" and "1e3" pass here, but parseWholeNumber stops at the point or the e, and they
        // are reported as out of range.
        if (nextNumber (option, text))
        {
            const auto number = parseWholeNumber (text);

            // The empty case comes first, as the comparisons read the number. The range is checked
            // on the long long, so the cast below cannot cut a large value down to one that seems
            // valid.
            if (! number || *number < low || *number > high)
                result.error = option + " " + text + " is out of range: must be a whole number from "
                             + std::to_string (low) + " to " + std::to_string (high) + unit;
            else
                target = (int) *number;
        }
    }

    void readSlope (const std::string& option)
    {
        std::string text;

        if (nextNumber (option, text))
        {
            const auto number = parseWholeNumber (text);

            // The condition asks whether there is an index, not whether it is non-zero, so the
            // first slope of the table, index 0, is accepted. "12.5" and a whole number not in the
            // table get the same message.
            if (const auto index = number ? slopeIndexFor (*number) : std::nullopt)
                result.options.settings.slopeIndex = index;
            else
                result.error = option + " " + text + " is out of range: must be " + listOfChoices (slopeTexts()) + " (dB/oct)";
        }
    }

    void readFormat (const std::string& option)
    {
        if (const auto value = nextValue (option))
        {
            // The name must match one in the list exactly, letter case included.
            if (std::find (formatNames.begin(), formatNames.end(), *value) == formatNames.end())
                result.error = "unknown format '" + *value + "': must be " + listOfChoices (formatNames);
            else
                result.options.formatName = *value;
        }
    }

    void readPlot (const std::string& option)
    {
        if (const auto value = nextValue (option))
        {
            // Refused while parsing, before any audio is rendered.
            if (! endsWith (*value, ".png"))
                result.error = option + " " + *value + " must end in .png";
            else
                result.options.plotPath = *value;
        }
    }

    // --plot FILE is the plot of one input, --plots those of a batch.
    void checkPlots()
    {
        const auto& options = result.options;

        // Each message names the option that does fit the call, as the two are easily confused.
        if (options.isBatch() && ! options.plotPath.empty())
            result.error = "--plot FILE is for one input; with --out-dir, --plots writes a plot beside each output";
        else if (! options.isBatch() && options.plotEach)
            result.error = "--plots is for --out-dir; for one input, --plot FILE writes its plot";
    }

    void assignPaths (const std::vector<std::string>& paths)
    {
        auto& options = result.options;
        const auto batch = options.isBatch();

        // Tested before the batch case, so with --generate the one path is the output even when
        // --out-dir is given too. No input path is set.
        if (options.mode == RenderOptions::Mode::generate)
        {
            if (paths.size() != 1)
                result.error = "--generate needs exactly one output file (see --help)";
            else
                options.outputPath = paths.front();

            return;
        }

        if (batch)
        {
            // Only the count matters here. Each output's path is worked out by makeJobs, which
            // also refuses a job whose files would overwrite another's.
            if (paths.empty())
                result.error = "--out-dir needs at least one input file (see --help)";
            else
                options.inputPaths = paths;

            return;
        }

        // Three or more paths get a message of their own, pointing to --out-dir; none or one is a
        // missing file.
        if (paths.size() > 2)
            result.error = "several input files need --out-dir DIR (see --help)";
        else if (paths.size() != 2)
            result.error = "needs an input and an output file (see --help)";
        else
        {
            // Outside a batch makeJobs takes the front of this list unchecked, so it must hold the
            // input by the time parsing succeeds.
            options.inputPaths = { paths.front() };
            options.outputPath = paths.back();
        }
    }

    // Not a copy: the caller's vector has to live until run returns, as it does in
    // parseCommandLine, where the parser is a temporary.
    const std::vector<std::string>& arguments;
    // Index of the argument last read, shared by run and nextValue.
    size_t position = 0;
    ParseResult result;
};
} // namespace

ParseResult parseCommandLine (const std::vector<std::string>& arguments, int defaultJobs)
{
    return Parser (arguments, defaultJobs).run();
}

// Nothing ties this text to parseOption, so an option added there needs its lines here by hand.
std::string helpText()
{
    // The default is kept as an index into the table, and the help shows the decibels it stands
    // for.
    const auto defaultSlope = params::slope::decibelsPerOctave[params::slope::defaultIndex];

    std::ostringstream text;
    // Neighbouring literals join into one, so << is needed only around inserted values. Numbers go
    // out in the stream's default format, as in formatNumber, so limits read the same here and in
    // range errors.
    text << "Usage: sumfloor-render IN OUT [options]\n"
            "       sumfloor-render IN... --out-dir DIR [options]\n"
            "       sumfloor-render --generate OUT\n"
            "\n"
            "Runs stereo audio files through the Sumfloor processor: below the crossover\n"
            "the side signal is removed, so the low band becomes mono; above it the width\n"
            "is kept, narrowed or widened. Reads and writes WAV, AIFF, FLAC and Ogg Vorbis.\n"
            "Each output is written in the format and sample rate of its input, unless\n"
            "--format chooses another format, at the input's bit depth if the output's\n"
            "format has it, else at the nearest it has. WAV is written at 8, 16, 24 or\n"
            "32 bits (32 as floating point), AIFF at 8, 16 or 24, FLAC at 16 or 24; Ogg\n"
            "Vorbis at the encoder's highest quality. A rate the output's format cannot hold\n"
            "is refused with its limit.\n"
            "\n"
            "Options:\n"
            "  --freq HZ       crossover frequency, " << params::freq::minimum << " to " << params::freq::maximum
         << params::freq::unitSuffix << " (default " << params::freq::defaultValue << ")\n"
         << "  --slope DB      crossover slope, " << listOfChoices (slopeTexts()) << " dB/oct (default " << defaultSlope << ")\n"
         << "  --width PCT     stereo width above the crossover, " << params::width::minimum << " to " << params::width::maximum
         << params::width::unitSuffix << " (default " << params::width::defaultValue << ";\n"
            "                  0 makes the highs mono too, 200 doubles their side level)\n"
         << "  --listen        write only the low side content the crossover removes (default "
         << (params::listen::defaultValue ? "on" : "off") << ")\n"
         << "  --block N       samples per processing block, " << minBlock << " to " << maxBlock << " (default " << defaultBlock << ")\n"
         << "  --format F      write the outputs as " << listOfChoices (formatNames) << "; OUT must then end in\n"
            "                  that format's extension\n"
            "  --out-dir DIR   render every IN into DIR, keeping its name (with the extension of\n"
            "                  --format, if given); a bad input is reported and the others go on\n"
            "  --jobs N        render up to N files at once, " << minJobs << " to " << maxJobs << " (default: the number of\n"
            "                  cores); the outputs are the same whatever N is\n"
            "  --plot FILE     write a PNG plot of the low-band width of input and output over\n"
            "                  time, as the plug-in's meter shows it (one input only)\n"
            "  --plots         with --out-dir, write such a plot beside each output (NAME.png)\n"
            "  --json          print one JSON object per file instead of the readings in words:\n"
            "                  input, output, settings, frames, the two readings, status, error\n"
            "  --overwrite     replace an existing output or plot (in one step, when the new\n"
            "                  file is complete, keeping its permissions); without it an\n"
            "                  existing file is refused\n"
            "  --generate      write a 4-second stereo test signal to OUT (.wav or .aiff, 24-bit, 48 kHz)\n"
            "                  whose low band turns from mono to wide after 1.5 s, with stereo\n"
            "                  highs, instead of rendering\n"
            "  --help          show this text\n"
            "  --              end the options: every argument after it is a file, even one\n"
            "                  whose name starts with --\n"
            "\n"
            "For each file the low-band width of input and output at its end is printed, in\n"
            "percent (0 mono, 100 equal mid and side energy, 200 no mid energy), and for\n"
            "integer outputs the peak level and the number of samples clipped. Each file is\n"
            "rendered in a process of its own, so a file that crashes a decoder fails alone.\n"
            "Outputs are written to hidden temporary files beside them and renamed only when\n"
            "every write reached the disk, and the rename is flushed to the disk too; a file\n"
            "that fails leaves no output, prints the reason and makes the exit status\n"
            "non-zero (but an output already in place is kept when only its plot fails). A\n"
            "file holding fewer frames than its header claims is rendered up to its last\n"
            "real frame, with a warning. A block holding a sample that is not a number (NaN\n"
            "or infinity) is written as silence.\n";
    return text.str();
}

} // namespace sumfloor::render
