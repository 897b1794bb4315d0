#include "CraftedDocuments.h"
#include "WordText.h"

#include "CompoundFile.h"

#include <gtest/gtest.h>

#include <functional>

using cfb::SetLE32;
using crafted::Bytes;
using crafted::Document;

namespace {

CWordText Read(const Bytes& doc, const Bytes* pTable)
{
    CWordText text;
    ReadWordText(doc.data(), doc.size(), pTable ? pTable->data() : nullptr, pTable ? pTable->size() : 0, text);
    return text;
}

TEST(WordTextTest, ReadsEightBitAndUnicodePiecesInTheTablesOrder)
{
    // Code page 1252's quotes and the euro sign, then a UTF-16 piece.
    const Document d = crafted::Make({{u"\x93Hello\x94 \x80", true}, {u" \u6771\u4EAC\r", false}});
    const CWordText text = Read(d.doc, &d.table);
    EXPECT_EQ(text.origin, TextOrigin::PieceTable);
    EXPECT_EQ(text.strText, "\xE2\x80\x9CHello\xE2\x80\x9D \xE2\x82\xAC \xE6\x9D\xB1\xE4\xBA\xAC\n");
    EXPECT_EQ(text.nCharacters, 13u);
    EXPECT_FALSE(text.bPartial);
}

// The table decides the order, not where the bytes lie: a fast-saved
// document appends its edits at the end of the stream.
TEST(WordTextTest, FollowsThePieceTableNotTheStreamsOrder)
{
    Document d = crafted::Make({{u"world\r", true}, {u"Hello ", true}});
    // The first listed piece now holds "Hello " (stored second), the other "world\r".
    const size_t a = crafted::PieceDescriptorAt(d, 0) + 2, b = crafted::PieceDescriptorAt(d, 1) + 2;
    for (int i = 0; i < 4; i++)
        std::swap(d.table[a + i], d.table[b + i]);
    EXPECT_EQ(Read(d.doc, &d.table).strText, "Hello world\n");
}

TEST(WordTextTest, GivesTheMainTextThenTheFootnotesAndLeavesOutTheRest)
{
    // Main text, a footnote, then a header's text.
    Document d = crafted::Make({{u"Body\x02\r", true}, {u"\x02 Note\r", true}, {u"Header\r\r", true}}, 6);
    SetLE32(&d.doc[crafted::FIB_OFS_CCP_FTN], 7);
    SetLE32(&d.doc[crafted::FIB_OFS_CCP_FTN + 4], 8);
    EXPECT_EQ(Read(d.doc, &d.table).strText, "Body\n\n Note\n");
}

TEST(WordTextTest, WithoutTheTableStreamReadsTheTextRange)
{
    const Document d8 = crafted::Make({{u"Eight bit text.\r", true}});
    CWordText text = Read(d8.doc, nullptr);
    EXPECT_EQ(text.origin, TextOrigin::TextRange);
    EXPECT_EQ(text.strText, "Eight bit text.\n");
    EXPECT_EQ(text.strWhyNot, "the table stream is lost");

    const Document d16 = crafted::Make({{u"Unicode \u00E9t\u00E9.\r", false}});
    text = Read(d16.doc, nullptr);
    EXPECT_EQ(text.origin, TextOrigin::TextRange);
    EXPECT_EQ(text.strText, "Unicode \xC3\xA9t\xC3\xA9.\n");
}

TEST(WordTextTest, AWord6DocumentGivesItsMainText)
{
    const Bytes doc = crafted::MakeWord6("Old \x93quotes\x94.\r");
    const CWordText text = Read(doc, nullptr);
    EXPECT_EQ(text.origin, TextOrigin::TextRange);
    EXPECT_EQ(text.strText, "Old \xE2\x80\x9Cquotes\xE2\x80\x9D.\n");
}

// A stream cut short gives what it holds of each piece, and says so.
TEST(WordTextTest, APieceCutShortGivesWhatIsLeft)
{
    Document d = crafted::Make({{u"First piece. ", true}, {u"Second piece.", false}});
    d.doc.resize(d.doc.size() - 10);   // the second piece loses five characters
    const CWordText text = Read(d.doc, &d.table);
    EXPECT_EQ(text.origin, TextOrigin::PieceTable);
    EXPECT_EQ(text.strText, "First piece. Second p");
    EXPECT_TRUE(text.bPartial);
}

// A table that cannot be one is refused, and the text range stands in for
// it; nothing is read outside either stream.
TEST(WordTextTest, AHostilePieceTableIsRefusedForTheTextRange)
{
    struct Bend {
        const char* pszWhy;
        std::function<void(Document&)> bend;
    };
    const Bend bends[] = {
        {"the piece table lies past the end of the table stream",
         [](Document& d) { SetLE32(&d.doc[crafted::FIB_OFS_FC_CLX], 0xFFFFFFF0u); }},
        {"the piece table lies past the end of the table stream",
         [](Document& d) { SetLE32(&d.doc[crafted::FIB_OFS_LCB_CLX], (uint32_t)d.table.size() + 1); }},
        {"the piece table holds no pieces", [](Document& d) { d.table[1] = 0xFF; d.table[2] = 0xFF; }},
        {"the piece table's formatting runs are cut",
         [](Document& d) { SetLE32(&d.doc[crafted::FIB_OFS_LCB_CLX], 2); }},
        {"the piece table's length does not fit its pieces",
         [](Document& d) { SetLE32(&d.table[crafted::TABLE_RUNS + 1], 0x7FFFFFFF); }},
        {"the piece table's length does not fit its pieces",
         [](Document& d) { SetLE32(&d.table[crafted::TABLE_RUNS + 1], 17); }},
        {"the piece table's character positions run backwards",
         [](Document& d) { SetLE32(&d.table[crafted::CharacterPositionAt(d, 1)], 0xFFFFFFFFu); }},
        {"the piece table's character positions run backwards",
         [](Document& d) { SetLE32(&d.table[crafted::CharacterPositionAt(d, 0)], 3); }},
        {"a piece's place in the document stream is not one",
         [](Document& d) { SetLE32(&d.table[crafted::PieceDescriptorAt(d, 0) + 2], 0x80000400u); }},
    };
    for (const Bend& b : bends) {
        Document d = crafted::Make({{u"Plain words.\r", true}, {u"More.\r", true}});
        b.bend(d);
        const CWordText text = Read(d.doc, &d.table);
        EXPECT_EQ(text.strWhyNot, b.pszWhy);
        EXPECT_EQ(text.origin, TextOrigin::TextRange) << b.pszWhy;
        EXPECT_EQ(text.strText, "Plain words.\nMore.\n") << b.pszWhy;
    }
}

// Pieces that each claim the whole stream would have the reader go over
// it once a piece: refused once the characters outnumber its bytes.
TEST(WordTextTest, PiecesRepeatingTheStreamAreRefused)
{
    const std::u16string words(2000, u'w');
    Document d = crafted::Make(std::vector<crafted::Piece>(200, {words, true}));
    // Every piece's bytes are the first piece's.
    for (size_t i = 1; i < 200; i++)
        for (int k = 0; k < 4; k++)
            d.table[crafted::PieceDescriptorAt(d, i) + 2 + k] = d.table[crafted::PieceDescriptorAt(d, 0) + 2 + k];
    d.doc.resize(crafted::TEXT_START + 2000 * 3);
    SetLE32(&d.doc[crafted::FIB_OFS_FCMAC], (uint32_t)d.doc.size());
    const CWordText text = Read(d.doc, &d.table);
    EXPECT_EQ(text.strWhyNot, "the piece table gives more characters than the document stream holds");
    EXPECT_EQ(text.origin, TextOrigin::TextRange);
}

TEST(WordTextTest, NoBlockOrNoRangeIsNoText)
{
    Bytes notWord(2048, 'x');
    CWordText text;
    EXPECT_FALSE(ReadWordText(notWord.data(), notWord.size(), nullptr, 0, text));
    EXPECT_EQ(text.origin, TextOrigin::None);

    Document d = crafted::Make({{u"Words.\r", true}});
    SetLE32(&d.doc[crafted::FIB_OFS_FCMIN], 0x7FFFFFFF);
    EXPECT_FALSE(ReadWordText(d.doc.data(), d.doc.size(), nullptr, 0, text));
    EXPECT_EQ(text.strWhyNot, "the document stream's text range is empty or lies past its end");
    // A block cut short, before the counts: no text, no read past it.
    for (size_t n : {0, 1, 31, 0x40, 0x99}) {
        const Bytes cut(d.doc.begin(), d.doc.begin() + n);
        EXPECT_FALSE(ReadWordText(cut.data(), cut.size(), nullptr, 0, text)) << n;
    }
}

}  // namespace
