/*
 * Each test feeds UTF-16 units to CPlainTextWriter one at a time with Put, calls Finish, and only
 * then reads Text or Characters. The cases check how Word's special characters become plain text:
 * line ends, tabs, field results, dropped anchors, hyphens, and UTF-8 output with surrogate
 * handling.
 */
#include "PlainTextWriter.h"

#include <gtest/gtest.h>

namespace {

// Calls Finish before Text, as every test here does, so the result covers all that Put was given.
std::string Plain(const std::u16string& units)
{
    CPlainTextWriter writer;
    for (char16_t c : units)
        writer.Put(c);
    writer.Finish();
    return writer.Text();
}

struct Case {
    const char* pszWhat;
    std::u16string in;
    std::string out;
};

TEST(PlainTextWriterTest, TurnsWordsSpecialCharactersIntoPlainText)
{
    // Each input is one UTF-16 string; where a hex escape is followed by a letter, the literal is
    // split (u"\x07" u"b") so that the letter is not read as part of the escape.
    const Case cases[] = {
        {"paragraphs end lines", u"one\rtwo\r", "one\ntwo\n"},
        {"line, page and column breaks end lines", u"a\vb\fc\x0E" u"d", "a\nb\nc\nd"},
        {"cells are tabs, a row's end ends the line", u"a\x07" u"b\x07\x07" u"c\x07\x07", "a\tb\nc\n"},
        {"a field gives its result, not its code", u"see \x13 HYPERLINK \"x\" \x14here\x15.", "see here."},
        {"a field without a result gives nothing", u"page \x13 PAGE \x15!", "page !"},
        {"nested fields: the inner one's result inside the outer result",
         u"\x13 IF \x13 REF a \x14x\x15 \x14yes \x13 REF b \x14z\x15\x15", "yes z"},
        {"a stray field end or separator is dropped", u"a\x15" u"b\x14" u"c", "abc"},
        {"picture, object, note and comment anchors are dropped", u"a\x01" u"b\x08" u"c\x02" u"d\x05" u"e", "abcde"},
        {"the non-breaking hyphen is a hyphen, the optional one is nothing", u"re\x1E" u"do co\x1F" u"op", "re-do coop"},
        {"tabs stay", u"a\tb", "a\tb"},
        {"Unicode goes out as UTF-8", u"\u00E9\u20AC\u6771", "\xC3\xA9\xE2\x82\xAC\xE6\x9D\xB1"},
        {"a surrogate pair is one character", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {"a lone surrogate is the replacement character", u"a\xDE00" u"b\xD83D", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(c.in), c.out) << c.pszWhat;
}

// Worked count: é, t, é, the paragraph end and z make 5. Each é is one character though it is two
// UTF-8 bytes, the anchor \x01 is dropped, and the field without a result adds nothing.
TEST(PlainTextWriterTest, CountsCharactersNotBytes)
{
    CPlainTextWriter writer;
    for (char16_t c : std::u16string(u"\u00E9t\u00E9\rz\x01\x13 X \x15"))
        writer.Put(c);
    writer.Finish();
    EXPECT_EQ(writer.Characters(), 5u);
}

// A document of nothing but field begins holds no text, and a deep nest
// costs no more than its length.
TEST(PlainTextWriterTest, ManyOpenFieldsShowNothing)
{
    CPlainTextWriter writer;
    // Every 'x' follows a field begin that is never closed, so each one lies inside a field code
    // and none reaches the text.
    for (int i = 0; i < 100000; i++) {
        writer.Put(0x13);
        writer.Put(u'x');
    }
    writer.Finish();
    EXPECT_EQ(writer.Text(), "");
}

}  // namespace
