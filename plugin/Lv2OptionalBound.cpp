// Moves buf-size:boundedBlockLength in an LV2 plug-in description from the
// plug-in's required features to its optional ones.
//
// The framework's LV2 wrapper (JUCE 7.0.5 and 8.0.6 alike) requires the feature,
// and hosts that check the required features then refuse a plug-in they cannot
// promise it to. The plug-in's own LV2 entry (Lv2Entry.cpp) bounds the blocks
// itself, so it uses the promise where a host gives it and needs it nowhere.

#include "DescriptionEdit.h"

#include <algorithm>
#include <string>

namespace sumfloor::description
{
namespace
{
const std::string required = "\tlv2:requiredFeature", optional = "\tlv2:optionalFeature",
                  bound = "\t\tbufs:boundedBlockLength";

void endWith (std::string& line, const std::string& ending)
{
    line.replace (line.size() - 2, 2, ending);
}
} // namespace

// Leaves a description that does not require the feature as it is, and one that
// requires it alone, where a list without it would be empty.
void moveBoundToOptional (Lines& lines)
{
    const auto requiredList = listAfter (lines, required);
    const auto optionalList = listAfter (lines, optional);

    if (! requiredList.found || ! optionalList.found || requiredList.first == requiredList.last)
        return;

    const auto entry = std::find_if (lines.begin() + (long) requiredList.first, lines.begin() + (long) requiredList.last + 1,
                                     [] (const std::string& line) { return line.rfind (bound + " ", 0) == 0; });

    if (entry == lines.begin() + (long) requiredList.last + 1)
        return;

    if (entry == lines.begin() + (long) requiredList.last)
        endWith (*(entry - 1), " ;");

    const auto removedBeforeOptional = requiredList.first < optionalList.first;
    lines.erase (entry);

    const auto optionalLast = optionalList.last - (removedBeforeOptional ? 1 : 0);
    endWith (lines[optionalLast], " ,");
    lines.insert (lines.begin() + (long) optionalLast + 1, bound + " ;");
}

} // namespace sumfloor::description
