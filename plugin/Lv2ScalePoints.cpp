// Puts the scale points of every parameter in an LV2 plug-in description onto the
// parameter's declared range: point i of n gets min + (max - min) * i / (n - 1),
// the plain value a host sends when the user picks that point.
//
// JUCE 7.0.5's LV2 wrapper writes the points at the normalised values i / (n - 1)
// (0, 0.5 and 1 for a three-way choice declared 0 to 2), so a host's menu labels
// the positions wrongly; JUCE 8.0.6 writes the mapped values itself, and then this
// program leaves the file as it is. The description's layout is the one both
// versions write: a subject line at the start of a line, one predicate a line,
// the minimum and maximum before the points, a blank line after each subject.
//
// Usage: sumfloor-lv2-scale-points DESCRIPTION.ttl

#include "DescriptionEdit.h"

#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string minimumPrefix = "\tlv2:minimum ", maximumPrefix = "\tlv2:maximum ", pointPrefix = "\t\trdf:value ";

bool startsWith (const std::string& line, const std::string& prefix)
{
    return line.compare (0, prefix.size(), prefix) == 0;
}

float numberAfter (const std::string& line, const std::string& prefix)
{
    std::istringstream in (line.substr (prefix.size()));
    in.imbue (std::locale::classic());
    float value = 0.0f;
    in >> value;
    return value;
}

// Written as the wrapper writes its numbers: a float through a default stream.
std::string pointLine (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << pointPrefix << value << " ;";
    return out.str();
}

struct Subject
{
    float minimum = 0.0f, maximum = 1.0f;
    std::vector<size_t> pointLines;
};

void placePoints (const Subject& subject, std::vector<std::string>& lines)
{
    const auto count = subject.pointLines.size();

    if (count < 2)
        return;

    for (size_t i = 0; i < count; ++i)
    {
        const auto value = subject.minimum + (subject.maximum - subject.minimum) * ((float) i / (float) (count - 1));
        lines[subject.pointLines[i]] = pointLine (value);
    }
}

// Each subject's points, placed once the blank line after it is reached.
void placeAllPoints (std::vector<std::string>& lines)
{
    Subject subject;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];

        if (line.empty())
        {
            placePoints (subject, lines);
            subject = {};
        }
        else if (startsWith (line, minimumPrefix))
            subject.minimum = numberAfter (line, minimumPrefix);
        else if (startsWith (line, maximumPrefix))
            subject.maximum = numberAfter (line, maximumPrefix);
        else if (startsWith (line, pointPrefix))
            subject.pointLines.push_back (i);
    }

    placePoints (subject, lines);
}
} // namespace

int main (int argc, char** argv)
{
    return sumfloor::description::editDescription (argc, argv, placeAllPoints);
}
