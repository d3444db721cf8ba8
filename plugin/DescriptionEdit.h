#pragma once

// The edits that the build makes to the LV2 description after the framework's
// helper has written it (Lv2Description.cpp runs them), and what they share: the
// file as lines, and the lists of objects that follow a predicate.
//
// The description's layout is the one the framework's helper writes (JUCE 7.0.5
// and 8.0.6 alike): a subject at the start of a line, one predicate a line, a
// list's objects each on a line after its predicate, the last ending in " ;",
// the others in " ,", and a blank line after each subject.

#include <string>
#include <vector>

namespace sumfloor::description
{

using Lines = std::vector<std::string>;

// Moves buf-size:boundedBlockLength from the required features to the optional
// ones (Lv2OptionalBound.cpp).
void moveBoundToOptional (Lines& lines);

// Replaces the parameters' patch properties with control ports, appended after
// the framework's ports, and makes the event ports optional (Lv2ControlPorts.cpp).
void replaceParametersWithControlPorts (Lines& lines);

// Leaves out the maker's homepage and e-mail where the plug-in's identity gives
// none (Lv2EmptyContacts.cpp).
void leaveOutEmptyContacts (Lines& lines);

inline bool startsWith (const std::string& line, const std::string& prefix)
{
    return line.compare (0, prefix.size(), prefix) == 0;
}

inline bool endsWith (const std::string& line, const std::string& ending)
{
    return line.size() >= ending.size() && line.compare (line.size() - ending.size(), ending.size(), ending) == 0;
}

// The lines of the objects listed after a predicate's line: from the one after
// it up to and including the first that ends the list.
struct List
{
    size_t first = 0, last = 0;
    bool found = false;
};

inline List listAfter (const Lines& lines, const std::string& predicate)
{
    size_t at = 0;

    while (at < lines.size() && lines[at] != predicate)
        ++at;

    for (auto line = at + 1; line < lines.size(); ++line)
        if (endsWith (lines[line], " ;"))
            return { at + 1, line, true };

    return {};
}

} // namespace sumfloor::description
