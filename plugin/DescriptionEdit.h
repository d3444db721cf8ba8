#pragma once

// What the build steps that edit the LV2 description after the framework's helper
// has written it share: the file read as lines, edited, and written back only
// when the edit changed it.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace sumfloor::description
{

using Lines = std::vector<std::string>;

// Runs the edit on the description named by the program's one argument, and
// returns the program's exit status.
template <typename Edit>
int editDescription (int argc, char** argv, Edit&& edit)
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

    const auto original = lines;
    edit (lines);

    if (lines == original)
        return 0;

    std::ofstream out (argv[1], std::ios::trunc);

    for (const auto& line : lines)
        out << line << "\n";

    out.flush();
    return out ? 0 : 1;
}

} // namespace sumfloor::description
