// The state codec's contract, form by form: the texts it accepts restore the
// values they carry, and every other text changes nothing, whatever a parser
// would make of it.

#include "ParameterChecks.h"
#include "RestoreOverHeld.h"
#include "StateCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using sumfloor::reliability::carried;

// Together with the children below, this carries the values of `carried`: 80 Hz, slope index 2,
// width 150 and listen off. A change to one must be made in the other, or the accepted forms fail.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string children = "<PARAM id=\"freq\" value=\"80.0\"/><PARAM id=\"listen\" value=\"0.0\"/>"
                           "<PARAM id=\"slope\" value=\"2.0\"/><PARAM id=\"width\" value=\"150.0\"/>";

std::string state (const std::string& inside) { return declaration + " <Sumfloor>" + inside + "</Sumfloor>"; }

// Wraps a text as a state blob: four magic bytes, the length as a little-endian 32-bit integer,
// the text and a closing zero byte, so 9 bytes more than the text. The frame is well formed for
// each form, which leaves the text alone to decide whether it is accepted.
juce::MemoryBlock framed (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    // The length leaves out the closing zero but counts a zero byte inside the text, which the
    // form cut at a zero byte depends on.
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

std::string repeated (const std::string& part, int times)
{
    std::string result;

    for (int i = 0; i < times; ++i)
        result += part;

    return result;
}

// One text and the name its test runs under. The name may hold only letters, digits and
// underscores, and must be unique within its list.
struct Form
{
    const char* name;
    std::string text;
};

// GoogleTest prints a failing parameter through this, so the message shows the short name and not
// a text that may exceed 2 MiB.
std::ostream& operator<< (std::ostream& stream, const Form& form) { return stream << form.name; }

// The values a processor held, and those it holds once the text is restored.
sumfloor::reliability::Restore restoreInto (const std::string& text)
{
    const auto blob = framed (text);
    return sumfloor::reliability::restoreInto (blob.getData(), blob.getSize());
}

class AcceptedForm : public ::testing::TestWithParam<Form> {};
class RefusedForm : public ::testing::TestWithParam<Form> {};

// Each carried value differs from the one held before, so equality shows that all four were
// restored and none was merely left alone. The second check starts from a fresh processor at its
// defaults instead.
TEST_P (AcceptedForm, RestoresTheValuesItCarries)
{
    const auto restored = restoreInto (GetParam().text).restored;
    EXPECT_TRUE (restored == carried) << sumfloor::reliability::describe (restored);

    const auto blob = framed (GetParam().text);
    EXPECT_EQ (sumfloor::reliability::checkRestoredState (blob.getData(), blob.getSize()), "");
}

TEST_P (RefusedForm, ChangesNothing)
{
    // Compares with the values read back before the restore, not with the constants they were set
    // from, so any rounding while setting them cannot look like a change.
    const auto [held, restored] = restoreInto (GetParam().text);
    EXPECT_TRUE (restored == held) << sumfloor::reliability::describe (restored);

    const auto blob = framed (GetParam().text);
    EXPECT_EQ (sumfloor::reliability::checkRestoredState (blob.getData(), blob.getSize()), "");
}

// Several rows sit right at a limit: the 4 parameter children plus 60 make 64, and 256 references
// count as 256 characters although they take 1280 bytes. In the references row, &#x65; is "e" and
// &#56; is "8", so it still reads freq and 80. The row with a zero byte builds it as a
// one-character string, because a plain literal would end there.
const Form accepted[] = {
    { "own", state (children) },
    { "root_in_capitals", declaration + " <SUMFLOOR>" + children + "</SUMFLOOR>" },
    { "indented_on_lines", declaration + "\r\n<Sumfloor>\r\n\t<PARAM id=\"freq\" value=\"80.0\" />\n  <PARAM id=\"listen\" value=\"0\"/>\n"
                           "  <PARAM id = \"slope\" value = \"2\"/>\n  <PARAM id=\"width\" value=\"150\"/>\n</Sumfloor >\n" },
    { "without_declaration", "<Sumfloor>" + children + "</Sumfloor>" },
    { "single_quotes", "<?xml version='1.0' encoding='utf-8'?><Sumfloor><PARAM id='freq' value='80'/><PARAM id='listen' value='0'/>"
                       "<PARAM id='slope' value='2'/><PARAM id='width' value='150'/></Sumfloor>" },
    { "elements_closed_apart", state ("<PARAM id=\"freq\" value=\"80\"></PARAM><PARAM id=\"listen\" value=\"0\"> </PARAM>"
                                      "<PARAM id=\"slope\" value=\"2\"/><PARAM id=\"width\" value=\"150\"/>") },
    { "references", state ("<PARAM id=\"fr&#x65;q\" value=\"&#56;0\"/><PARAM id=\"listen\" value=\"0\"/>"
                           "<PARAM id=\"slope\" value=\"2\"/><PARAM id=\"width\" value=\"150\" note=\"&lt;&amp;&gt;&quot;&apos;\"/>") },
    { "other_children_and_attributes", state ("<K/><PARAM id=\"other\" value=\"3\"/><PARAM id=\"freq\" value=\"80\" unit=\"Hz\"/>"
                                              "<PARAM id=\"listen\" value=\"0\"/><PARAM id=\"slope\" value=\"2\"/><PARAM id=\"width\" value=\"150\"/>") },
    { "characters_beyond_ascii_in_values", state (children + "<PARAM id=\"n\xc3\xa4me\" value=\"\xe2\x82\xac\xf0\x9f\x8e\xb5\"/>") },
    { "sixty_four_children", state (children + repeated ("<K/>", 60)) },
    { "value_the_writer_escapes", state (children + "<PARAM id=\"" + repeated ("^", 256) + "\" value=\"0\"/>") },
    { "value_of_256_references", state (children + "<K a=\"" + repeated ("&#94;", 256) + "\"/>") },
    { "cut_at_a_zero_byte", state (children) + std::string (1, '\0') + "<junk" },
};

// Every text but the empty one also holds the four valid parameters, so a lenient reader would
// visibly change the held values. Some rows go one past a limit: 4 + 61 = 65 children, 257
// characters, 9 attributes. The overlong bytes C1 81 would decode to 0x41, the letter A. When
// adding bytes by hex escape, make sure the next character is not a hex digit, or it joins the
// escape.
const Form refused[] = {
    { "empty", "" },
    { "comment", state ("<!-- note -->" + children) },
    { "document_type", declaration + "<!DOCTYPE Sumfloor []><Sumfloor>" + children + "</Sumfloor>" },
    { "instruction_inside", state ("<?pi x?>" + children) },
    { "instruction_before_root", "<?pi x?><Sumfloor>" + children + "</Sumfloor>" },
    { "cdata", state (children + "<K><![CDATA[x]]></K>") },
    { "text", state (children + "text") },
    { "nested", state (children + "<K><L/></K>") },
    { "attribute_on_root", declaration + "<Sumfloor a=\"1\">" + children + "</Sumfloor>" },
    { "attribute_named_twice", state (children + "<PARAM id=\"freq\" id=\"width\"/>") },
    { "prefixed_name", state (children + "<K base64:data=\"12.AAAA\"/>") },
    { "name_beyond_ascii", state (children + "<P\xc3\x84RAM/>") },
    { "other_encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Sumfloor>" + children + "</Sumfloor>" },
    { "byte_order_mark", "\xef\xbb\xbf" + state (children) },
    { "sixty_five_children", state (children + repeated ("<K/>", 61)) },
    { "value_of_257_characters", state (children + "<K a=\"" + repeated ("\xc3\xa4", 257) + "\"/>") },
    { "nine_attributes", state (children + "<K a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\"/>") },
    { "longer_than_2_mib", state (children + repeated (" ", 2 * 1024 * 1024)) },
    { "null_character_reference", state (children + "<K a=\"&#0;\"/>") },
    { "surrogate_reference", state (children + "<K a=\"&#xD800;\"/>") },
    { "unknown_entity", state (children + "<K a=\"&nbsp;\"/>") },
    { "reference_without_semicolon", state (children + "<K a=\"&#x41\"/>") },
    { "angle_bracket_in_value", state (children + "<K a=\"<\"/>") },
    { "control_character_in_value", state (children + "<K a=\"\x01\"/>") },
    { "overlong_character_in_value", state (children + "<K a=\"\xc1\x81\"/>") },
    { "other_closing_tag", declaration + "<Sumfloor>" + children + "</Other>" },
    { "unclosed_root", declaration + "<Sumfloor>" + children },
    { "second_root", state (children) + "<Sumfloor/>" },
};

// Accepted forms that restoring makes larger: the framework gives a child to
// each parameter without one and a value to a parameter's child without one.
// The state saved after them must still be accepted, and restore alike.
const Form growing[] = {
    { "sixty_four_other_children", state (repeated ("<K/>", 64)) },
    { "sixty_four_children_of_one_parameter", state (repeated ("<PARAM id=\"freq\" value=\"80\"/>", 64)) },
    { "sixty_children_after_three_parameters", state ("<PARAM id=\"freq\" value=\"80\"/><PARAM id=\"slope\" value=\"2\"/>"
                                                      "<PARAM id=\"width\" value=\"150\"/>" + repeated ("<K/>", 61)) },
    { "parameter_child_of_eight_attributes_without_value", state (children + "<PARAM id=\"width\" a=\"\" b=\"\" c=\"\" "
                                                                  "d=\"\" e=\"\" f=\"\" g=\"\"/>") },
};

// With the additions described above, the rows would come to 64 + 4 = 68, 64 + 3 = 67 and 64 + 1 =
// 65 children, and to 9 attributes: all past the limits the refused forms mark.
class GrowingForm : public ::testing::TestWithParam<Form> {};

// These texts do not all carry the four values, so nothing is compared with `carried`; the check
// compares the first restore with the restore of its own saved state.
TEST_P (GrowingForm, IsSavedInAFormThatIsAcceptedAgain)
{
    const auto blob = framed (GetParam().text);
    EXPECT_EQ (sumfloor::reliability::checkRestoredState (blob.getData(), blob.getSize()), "");
}

std::string formName (const ::testing::TestParamInfo<Form>& info) { return info.param.name; }

// A new row in one of the arrays becomes a test of its own, with no change here.
INSTANTIATE_TEST_SUITE_P (StateCodec, AcceptedForm, ::testing::ValuesIn (accepted), formName);
INSTANTIATE_TEST_SUITE_P (StateCodec, RefusedForm, ::testing::ValuesIn (refused), formName);
INSTANTIATE_TEST_SUITE_P (StateCodec, GrowingForm, ::testing::ValuesIn (growing), formName);
} // namespace
