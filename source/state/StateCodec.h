#pragma once

// The processor's saved state: the parameter values turned into bytes, and
// bytes turned back into parameter values. This is the contract.
//
// WRITTEN. The magic "VC2!" (56 43 32 21), a little-endian 32-bit length n, n
// bytes of the framework's one-line XML of the parameter state and a zero byte.
// The XML is the declaration, one space and <Sumfloor> holding one
// <PARAM id=".." value=".."/> per parameter, the value its plain value. Every
// version of this plug-in has written this form. Other children and attributes
// a restored state held are written with it, except where the framework's
// additions on restore (a child for each parameter without one, a value for a
// parameter's child without one) would take it past the bounds below: then the
// children other than the last one with a parameter's ID go first, and then an
// element's attributes other than "id" and "value", as far as needed. So every
// state written here is accepted again.
//
// ACCEPTED, and restored:
// - every blob of that form, also with the root's name in another letter case
//   (the framework compares tag names so);
// - the forms a host or a hand may make of it: a length field beyond the data
//   (the text is read as far as the data goes), bytes after a zero byte (the
//   text ends there), XML white space between the parts (an indented,
//   multi-line form), the declaration left out, either quote, <PARAM ..></PARAM>
//   for <PARAM ../>, character and entity references in values;
// - children of other names or IDs, and PARAM children without a value or with
//   other attributes.
// Restoring one: a PARAM child whose "id" names a parameter sets it to its
// "value" (to its default without one; of several such children the last
// counts); a value that is no finite number drops its child, so the parameter
// keeps its value; a parameter without a child keeps its value and gets a
// child; other children are kept in the state tree and change nothing. A value
// the framework's float round trips through the normalised form would move is
// found exactly where the range has it (ValueRecall.h).
//
// REFUSED, with nothing changed and nothing reported: a blob of 8 bytes or
// fewer, another magic, a length field of 0 or with its top bit set, a root of
// another name, and every text outside the shape that hasStateShape
// (StateText.h) describes: one that is not strict UTF-8, is longer than 2 MiB,
// holds a document type, an instruction, a comment, CDATA, text, nesting below
// the children, more than 64 children or 8 attributes to an element, an
// attribute named twice, a name that is not plain ASCII, an attribute on the
// root, or a reference XML does not define. The framework's XML parser sees no
// text outside that shape.

#include <juce_audio_processors/juce_audio_processors.h>

namespace sumfloor::state
{

// Replaces the block's contents with the state blob of the parameters.
void save (juce::AudioProcessorValueTreeState& parameters, juce::MemoryBlock& destination);

// Restores the parameters from a blob that the contract above accepts.
void restore (juce::AudioProcessorValueTreeState& parameters, const void* data, int sizeInBytes);

} // namespace sumfloor::state
