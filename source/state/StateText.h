#pragma once

// The text inside a state blob, and the one gate between it and the framework's
// XML parser: a text reaches the parser only in a form that a state of this
// plug-in can have (see StateCodec.h for the whole contract).

#include <cstddef>
#include <string_view>

namespace sumfloor::state
{

// The most a text, an element count and a name or value may hold. A state this
// plug-in writes is about 220 bytes of 5 elements. A value is bounded in
// characters, a reference counting as one, because the framework's writer
// escapes characters that a host or a hand may have left plain (a '^' becomes
// "&#94;"): a restored state must still be accepted once it is saved again. The
// text's bound leaves room for that too: 68 children (a restore adds one for
// each parameter that lacks one) of 8 attributes, each value of 256 characters
// written as references of up to 10 bytes, stay well below it.
inline constexpr std::size_t mostTextBytes = 2 * 1024 * 1024;
inline constexpr std::size_t mostChildren = 64;
inline constexpr std::size_t mostAttributes = 8;
inline constexpr std::size_t mostNameBytes = 64;
inline constexpr std::size_t mostValueCharacters = 256;

// The text the framework's getXmlFromBinary would parse from a blob: after the
// magic "VC2!" and the length field, as much as both the field and the data
// allow, up to its first zero byte. Empty when the blob has no such text.
std::string_view framedText (const void* data, int sizeInBytes) noexcept;

// Whether the text is strict UTF-8 and has exactly this shape, with XML white
// space (space, tab, CR, LF) allowed wherever XML allows it:
//
//   [<?xml version="1.0" encoding="UTF-8"?>]  <Root> child* </Root>  or  <Root/>
//   child: <Name attribute*/>  or  <Name attribute*></Name>
//   attribute: Name="value" or Name='value', each name once in its element
//
// Names are ASCII ([A-Za-z_][A-Za-z0-9_.-]*): without ':' no prefixed name such as
// the framework's binary "base64:" attributes gets through. Values hold any
// characters but '<', their quote and control characters other than white
// space, and '&' only in &amp; &lt; &gt; &quot; &apos; or a character reference
// to a character XML allows. The declaration's values are plain names, and its
// encoding, when named, is UTF-8. The root has no attributes. Nothing else: no
// byte order mark, document type, processing instruction but the declaration,
// comment, CDATA, text but white space, or deeper nesting, and no more than the
// bounds above.
bool hasStateShape (std::string_view text) noexcept;

} // namespace sumfloor::state
