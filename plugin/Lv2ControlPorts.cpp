// The parameters as control ports, the LV2 core's own way to describe them, which
// every LV2 host can set; the framework's helper describes them as patch
// properties alone, which few hosts speak. The properties go (a host that speaks
// both would show each parameter twice), and the ports are appended after the
// framework's, so that its own port numbers stay. The plug-in's LV2 entry
// (Lv2Entry.cpp) hands their values to the framework.
//
// The two event ports become optional: the entry gives the framework sequences
// of its own where a host connects none, as hosts that speak only audio and
// control ports do.

#include "DescriptionEdit.h"
#include "Lv2ParameterPorts.h"

#include <algorithm>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <string>

namespace sumfloor::description
{
namespace
{
const std::string subjectPrefix = "plug:", indexPrefix = "\t\tlv2:index ", lastPortEnd = "\t] ;",
                  sequencePort = "\t\tatom:bufferType atom:Sequence ;",
                  optionalPort = "\t\tlv2:portProperty lv2:connectionOptional ;";

// A number as the description's own control ports write theirs: with a decimal point.
std::string decimal (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out << value;
    auto text = out.str();
    return text.find_first_of (".e") == std::string::npos ? text + ".0" : text;
}

// The subject of a parameter, up to and including the blank line after it.
void removeSubject (Lines& lines, const std::string& subject)
{
    const auto first = std::find (lines.begin(), lines.end(), subject);

    if (first == lines.end())
        return;

    const auto blank = std::find (first, lines.end(), std::string());
    lines.erase (first, blank == lines.end() ? blank : blank + 1);
}

void removeList (Lines& lines, const std::string& predicate)
{
    const auto list = listAfter (lines, predicate);

    if (list.found)
        lines.erase (lines.begin() + (long) list.first - 1, lines.begin() + (long) list.last + 1);
}

void makeSequencePortsOptional (Lines& lines)
{
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == sequencePort && (i + 1 == lines.size() || lines[i + 1] != optionalPort))
            lines.insert (lines.begin() + (long) i + 1, optionalPort);
}

// One past the highest port index the description declares.
int nextPortIndex (const Lines& lines)
{
    int next = 0;

    for (const auto& line : lines)
        if (startsWith (line, indexPrefix))
            next = std::max (next, std::atoi (line.c_str() + indexPrefix.size()) + 1);

    return next;
}

Lines portLines (const sumfloor::lv2::ParameterPort& port, int index)
{
    Lines lines { "\t] , [",
                  "\t\ta lv2:InputPort , lv2:ControlPort ;",
                  indexPrefix + std::to_string (index) + " ;",
                  "\t\tlv2:symbol \"" + std::string (port.id) + "\" ;",
                  "\t\tlv2:name \"" + std::string (port.name) + "\" ;",
                  "\t\tlv2:default " + decimal (port.defaultValue) + " ;",
                  "\t\tlv2:minimum " + decimal (port.minimum) + " ;",
                  "\t\tlv2:maximum " + decimal (port.maximum) + " ;" };

    if (port.unit != nullptr)
        lines.push_back ("\t\tunits:unit " + std::string (port.unit) + " ;");

    if (port.properties != nullptr)
        lines.push_back ("\t\tlv2:portProperty " + std::string (port.properties) + " ;");

    for (size_t i = 0; i < port.numScalePoints; ++i)
    {
        lines.push_back (std::string (i == 0 ? "\t\tlv2:scalePoint [" : "\t\t] , ["));
        lines.push_back ("\t\t\trdfs:label \"" + std::string (port.scalePoints[i]) + "\" ;");
        lines.push_back ("\t\t\trdf:value " + decimal (port.minimum + (float) i) + " ;");
    }

    if (port.numScalePoints > 0)
        lines.push_back ("\t\t] ;");

    return lines;
}

bool declaresPort (const Lines& lines, const char* symbol)
{
    return std::find (lines.begin(), lines.end(), "\t\tlv2:symbol \"" + std::string (symbol) + "\" ;") != lines.end();
}

// Behind the last port, which the plug-in's port list ends with.
void appendControlPorts (Lines& lines)
{
    const auto& ports = sumfloor::lv2::parameterPorts;

    if (declaresPort (lines, ports.front().id))
        return;

    const auto end = std::find (lines.rbegin(), lines.rend(), lastPortEnd);

    if (end == lines.rend())
        return;

    auto at = lines.erase (std::next (end).base());
    auto index = nextPortIndex (lines);

    for (const auto& port : ports)
    {
        const auto added = portLines (port, index++);
        at = lines.insert (at, added.begin(), added.end()) + (long) added.size();
    }

    lines.insert (at, lastPortEnd);
}
} // namespace

void replaceParametersWithControlPorts (Lines& lines)
{
    for (const auto& port : sumfloor::lv2::parameterPorts)
        removeSubject (lines, subjectPrefix + port.id);

    removeList (lines, "\tpatch:writable");
    removeList (lines, "\tpatch:readable");
    makeSequencePortsOptional (lines);
    appendControlPorts (lines);
}

} // namespace sumfloor::description
