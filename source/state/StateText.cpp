/*
 * Takes the XML text out of a saved blob and decides whether it has the narrow shape that
 * restoring accepts. framedText checks the 8-byte header and returns a view of the text, empty on
 * refusal; hasStateShape then tests size and UTF-8 before a ShapeReader walks the text once. The
 * reader's methods consume what they match by moving position forward, and a part that does not
 * fit makes document() return false. Nothing is copied, so the views are good only as long as the
 * caller's bytes.
 */
#include "StateText.h"

#include <algorithm>
#include <cstdint>

namespace sumfloor::state
{
namespace
{
constexpr std::uint32_t magic = 0x21324356; // "VC2!" read little-endian

std::uint32_t littleEndianAt (const unsigned char* bytes) noexcept
{
    // Each byte is widened before its shift, so the top byte cannot run into an int's sign bit.
    // The caller must have four readable bytes.
    return (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16) | ((std::uint32_t) bytes[3] << 24);
}

// Whether the bytes are UTF-8: each character in its shortest form, none of them
// a surrogate or beyond U+10FFFF.
bool isStrictUtf8 (std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char> (text[i]);
        // The lead byte gives the length. 0x80 to 0xbf only continue a character, 0xc0 and 0xc1
        // could only start an overlong one, and 0xf5 and up would pass U+10FFFF, so these get 0
        // and are refused.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xc2 ? 0 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : lead < 0xf5 ? 4 : 0;

        if (length == 0 || length > text.size() - i)
            return false;

        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char> (text[i + k]) & 0xc0) != 0x80)
                return false;

        const auto second = length > 1 ? static_cast<unsigned char> (text[i + 1]) : 0;

        // The second byte settles what the lead leaves open: after 0xe0 or 0xf0 a low one makes an
        // overlong form, after 0xed a high one makes a surrogate, and after 0xf4 a high one passes
        // U+10FFFF.
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f)
            || (lead == 0xf0 && second < 0x90) || (lead == 0xf4 && second > 0x8f))
            return false;

        i += length;
    }

    return true;
}

// The character ranges of XML 1.0, applied here to numeric references, so that a reference to
// character 0 is refused.
bool isXmlCharacter (std::uint32_t c) noexcept
{
    return c == 0x9 || c == 0xa || c == 0xd || (c >= 0x20 && c <= 0xd7ff) || (c >= 0xe000 && c <= 0xfffd)
        || (c >= 0x10000 && c <= 0x10ffff);
}

bool isSpace (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool isNameStart (char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isNameChar (char c) noexcept { return isNameStart (c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

bool equalsIgnoringCase (std::string_view a, std::string_view b) noexcept
{
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c; };
    // The size test must come first, since std::equal takes its length from a alone.
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&] (char x, char y) { return lower (x) == lower (y); });
}

int digitValue (char c, bool hex) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

// A reader over the text that moves only forward and fails for good at the
// first thing outside the shape.
class ShapeReader
{
public:
    explicit ShapeReader (std::string_view textToRead) noexcept : text (textToRead) {}

    bool document() noexcept
    {
        skipSpace();

        if (startsWith ("<?xml") && ! declaration())
            return false;

        skipSpace();

        std::string_view rootName;

        // Any name passes for the root here; it is kept to be matched against the closing tag.
        if (! openTag (rootName, true))
            return false;

        if (startsWith ("/>"))
        {
            position += 2;
            skipSpace();
            return position == text.size();
        }

        if (! expect ('>'))
            return false;

        for (std::size_t children = 0;; ++children)
        {
            skipSpace();

            if (startsWith ("</"))
                break;

            // The closing tag is looked for first, so exactly mostChildren children pass and one
            // more fails. Text that is cut off ends the loop too, because child() then finds no
            // '<'.
            if (children == mostChildren || ! child())
                return false;
        }

        if (! closeTag (rootName))
            return false;

        skipSpace();
        return position == text.size();
    }

private:
    bool startsWith (std::string_view prefix) const noexcept
    {
        // position never passes the end, so substr does not throw. Near the end it returns a
        // shorter piece, which cannot equal the prefix.
        return text.substr (position, prefix.size()) == prefix;
    }

    bool expect (char c) noexcept
    {
        if (position >= text.size() || text[position] != c)
            return false;

        ++position;
        return true;
    }

    void skipSpace() noexcept
    {
        while (position < text.size() && isSpace (text[position]))
            ++position;
    }

    bool name (std::string_view& result) noexcept
    {
        const auto start = position;

        if (position >= text.size() || ! isNameStart (text[position]))
            return false;

        while (position < text.size() && isNameChar (text[position]))
            ++position;

        result = text.substr (start, position - start);
        return result.size() <= mostNameBytes;
    }

    // &amp; &lt; &gt; &quot; &apos;, or &#digits; / &#xhexdigits; naming a
    // character XML allows; the reader stands on the '&'.
    bool reference() noexcept
    {
        ++position;

        for (const std::string_view entity : { "amp;", "lt;", "gt;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                position += entity.size();
                return true;
            }
        }

        if (! expect ('#'))
            return false;

        // Only a small x marks hexadecimal; after a capital X no digit is found and the reference
        // fails.
        const auto hex = expect ('x');
        std::uint32_t code = 0;
        std::size_t digits = 0;

        for (; position < text.size() && digitValue (text[position], hex) >= 0; ++position)
        {
            // Seven digits are enough for 1114111, the highest code point, and keep code from
            // overflowing, at 0xfffffff at most. Leading zeros count as digits too. For the
            // hexadecimal digits 41, code becomes 4 and then 4 * 16 + 1 = 65.
            if (++digits > 7)
                return false;

            code = code * (hex ? 16u : 10u) + (std::uint32_t) digitValue (text[position], hex);
        }

        return digits > 0 && expect (';') && isXmlCharacter (code);
    }

    bool quotedValue() noexcept
    {
        if (position >= text.size() || (text[position] != '"' && text[position] != '\''))
            return false;

        const auto quote = text[position++];
        std::size_t characters = 0;

        while (position < text.size() && text[position] != quote)
        {
            // c keeps the byte this step began on, since position has already moved when the count
            // below looks at it.
            const auto c = static_cast<unsigned char> (text[position]);

            if (c == '<' || (c < 0x20 && ! isSpace ((char) c)))
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++position;
            }

            // A reference, or the first byte of a UTF-8 sequence, is one character.
            if ((c & 0xc0) != 0x80 && ++characters > mostValueCharacters)
                return false;
        }

        return expect (quote);
    }

    // Attributes up to the end of a tag, each name once.
    bool attributes() noexcept
    {
        std::string_view names[mostAttributes];
        std::size_t count = 0;

        for (;;)
        {
            // Compared with position below to demand white space before each attribute, so that
            // a="1"b="2" is refused.
            const auto before = position;
            skipSpace();

            if (position >= text.size() || ! isNameStart (text[position]))
                return true;

            std::string_view attribute;

            // The count is tested before a name is stored, which keeps names[count] within the
            // array.
            if (position == before || count == mostAttributes || ! name (attribute))
                return false;

            if (std::find (names, names + count, attribute) != names + count)
                return false;

            names[count++] = attribute;
            skipSpace();

            if (! expect ('='))
                return false;

            skipSpace();

            if (! quotedValue())
                return false;
        }
    }

    // <?xml version="1.0" encoding="UTF-8"?>: pseudo-attributes with plain
    // values (so that no "?>" hides in one), an encoding, when named, of UTF-8.
    bool declaration() noexcept
    {
        position += 5;

        for (;;)
        {
            const auto before = position;
            skipSpace();

            if (startsWith ("?>"))
            {
                position += 2;
                return true;
            }

            std::string_view pseudoName;

            if (position == before || ! name (pseudoName))
                return false;

            skipSpace();

            // The comma expression skips white space and then makes sure that a character is left,
            // as the next statement reads text[position].
            if (! expect ('=') || (skipSpace(), position >= text.size()))
                return false;

            const auto quote = text[position];

            if ((quote != '"' && quote != '\'') || ! expect (quote))
                return false;

            const auto start = position;

            while (position < text.size() && isNameChar (text[position]))
                ++position;

            const auto value = text.substr (start, position - start);

            if (! expect (quote) || value.size() > mostNameBytes)
                return false;

            if (pseudoName == "encoding" && ! equalsIgnoringCase (value, "utf-8"))
                return false;
        }
    }

    // '<' Name attributes, before the '>' or "/>"; the root takes no attributes.
    bool openTag (std::string_view& tagName, bool isRoot) noexcept
    {
        if (! expect ('<') || ! name (tagName))
            return false;

        // For the root this call is left out, so an attribute there stays unread and document()
        // fails on it where it expects the tag's end.
        if (! isRoot && ! attributes())
            return false;

        skipSpace();
        return true;
    }

    bool closeTag (std::string_view tagName) noexcept
    {
        std::string_view closing;

        if (! expect ('<') || ! expect ('/') || ! name (closing) || closing != tagName)
            return false;

        skipSpace();
        return expect ('>');
    }

    // <Name attributes/> or <Name attributes></Name>, with white space at most between.
    bool child() noexcept
    {
        std::string_view childName;

        if (! openTag (childName, false))
            return false;

        if (startsWith ("/>"))
        {
            position += 2;
            return true;
        }

        if (! expect ('>'))
            return false;

        skipSpace();
        return closeTag (childName);
    }

    std::string_view text;
    std::size_t position = 0;
};
} // namespace

std::string_view framedText (const void* data, int sizeInBytes) noexcept
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (littleEndianAt (bytes) != magic)
        return {};

    // A length with its top bit set turns negative here, so one test refuses it together with 0.
    const auto length = static_cast<std::int32_t> (littleEndianAt (bytes + 4));

    if (length <= 0)
        return {};

    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    // The smaller size wins: in a blob of 100 bytes, a length field of 500 gives 92 bytes and one
    // of 40 gives 40.
    const auto available = static_cast<std::size_t> (std::min (sizeInBytes - 8, length));
    return { text, static_cast<std::size_t> (std::find (text, text + available, '\0') - text) };
}

bool hasStateShape (std::string_view text) noexcept
{
    // The order matters: the reader counts characters by their first bytes, which holds only for
    // valid UTF-8, so that is tested before it runs. The size limit comes earlier still and bounds
    // the work of both.
    return ! text.empty() && text.size() <= mostTextBytes && isStrictUtf8 (text) && ShapeReader (text).document();
}

} // namespace sumfloor::state
