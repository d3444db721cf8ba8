// Leaves out of the LV2 description the maker's homepage and e-mail that the
// plug-in's identity does not give. The framework writes them whatever they are,
// and an empty one, "foaf:homepage <>", is a relative URI that hosts read as the
// description file's own path. A filled one is kept.

#include "DescriptionEdit.h"

#include <algorithm>
#include <string>

namespace sumfloor::description
{
namespace
{
bool isEmptyContact (const std::string& line)
{
    const auto start = line.find_first_not_of (" \t");

    if (start == std::string::npos)
        return false;

    const auto rest = line.substr (start);
    return rest == "foaf:homepage <> ;" || rest == "foaf:mbox <> ;";
}
} // namespace

void leaveOutEmptyContacts (Lines& lines)
{
    lines.erase (std::remove_if (lines.begin(), lines.end(), isEmptyContact), lines.end());
}

} // namespace sumfloor::description
