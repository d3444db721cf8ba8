// Edits the LV2 description that the framework's helper has written, after each
// link of the LV2 binary: the edits of DescriptionEdit.h, in order. The file is
// written anew only when the edits change it, into a temporary file beside it
// that then replaces it, so that a failed write leaves the helper's description
// whole.
//
// Usage: sumfloor-lv2-description DESCRIPTION.ttl

#include "DescriptionEdit.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
using sumfloor::description::Lines;

bool read (const std::string& path, Lines& lines)
{
    std::ifstream in (path);

    for (std::string line; in && std::getline (in, line);)
        lines.push_back (line);

    return in.eof();
}

bool writeThenReplace (const std::string& path, const Lines& lines)
{
    const auto temporary = path + ".new";

    {
        std::ofstream out (temporary, std::ios::trunc);

        for (const auto& line : lines)
            out << line << "\n";

        out.flush();

        if (! out)
        {
            std::remove (temporary.c_str());
            return false;
        }
    }

    return std::rename (temporary.c_str(), path.c_str()) == 0;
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

    if (! read (argv[1], lines))
    {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }

    const auto original = lines;
    sumfloor::description::moveBoundToOptional (lines);
    sumfloor::description::replaceParametersWithControlPorts (lines);
    sumfloor::description::leaveOutEmptyContacts (lines);

    if (lines == original)
        return 0;

    if (! writeThenReplace (argv[1], lines))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
