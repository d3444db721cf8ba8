// Moves buf-size:boundedBlockLength in an LV2 plug-in description from the
// plug-in's required features to its optional ones.
//
// The framework's LV2 wrapper (JUCE 7.0.5 and 8.0.6 alike) requires the feature,
// and hosts that check the required features then refuse a plug-in they cannot
// promise it to. The plug-in's own LV2 entry (Lv2Entry.cpp) bounds the blocks
// itself, so it uses the promise where a host gives it and needs it nowhere. The
// description's layout is the one both versions write: a predicate on a line of
// its own, each object on a line after it, the last ending in " ;", the others
// in " ,". A description that does not require the feature is left as it is.
//
// Usage: sumfloor-lv2-optional-bound DESCRIPTION.ttl

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
const std::string required = "\tlv2:requiredFeature", optional = "\tlv2:optionalFeature",
                  bound = "\t\tbufs:boundedBlockLength";

using Lines = std::vector<std::string>;

// The lines of the objects listed after the predicate's line: from the one after
// it up to and including the first that ends the list.
struct List
{
    size_t first = 0, last = 0;
    bool found = false;
};

bool endsWith (const std::string& line, const std::string& ending)
{
    return line.size() >= ending.size() && line.compare (line.size() - ending.size(), ending.size(), ending) == 0;
}

List listAfter (const Lines& lines, const std::string& predicate)
{
    const auto at = std::find (lines.begin(), lines.end(), predicate);

    for (auto line = at == lines.end() ? at : at + 1; line != lines.end(); ++line)
        if (endsWith (*line, " ;"))
            return { (size_t) (at + 1 - lines.begin()), (size_t) (line - lines.begin()), true };

    return {};
}

void endWith (std::string& line, const std::string& ending)
{
    line.replace (line.size() - 2, 2, ending);
}

// False when the description does not require the feature (or requires it alone,
// where a list without it would be empty).
bool moveBoundToOptional (Lines& lines)
{
    const auto requiredList = listAfter (lines, required);
    const auto optionalList = listAfter (lines, optional);

    if (! requiredList.found || ! optionalList.found || requiredList.first == requiredList.last)
        return false;

    const auto entry = std::find_if (lines.begin() + (long) requiredList.first, lines.begin() + (long) requiredList.last + 1,
                                     [] (const std::string& line) { return line.rfind (bound + " ", 0) == 0; });

    if (entry == lines.begin() + (long) requiredList.last + 1)
        return false;

    if (entry == lines.begin() + (long) requiredList.last)
        endWith (*(entry - 1), " ;");

    const auto removedBeforeOptional = requiredList.first < optionalList.first;
    lines.erase (entry);

    const auto optionalLast = optionalList.last - (removedBeforeOptional ? 1 : 0);
    endWith (lines[optionalLast], " ,");
    lines.insert (lines.begin() + (long) optionalLast + 1, bound + " ;");
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " DESCRIPTION.ttl\n";
        return 2;
    }

    Lines lines;
    {
        std::ifstream in (argv[1]);

        if (! in)
        {
            std::cerr << "cannot read " << argv[1] << "\n";
            return 1;
        }

        for (std::string line; std::getline (in, line);)
            lines.push_back (line);
    }

    if (! moveBoundToOptional (lines))
        return 0;

    std::ofstream out (argv[1], std::ios::trunc);

    for (const auto& line : lines)
        out << line << "\n";

    out.flush();
    return out ? 0 : 1;
}
