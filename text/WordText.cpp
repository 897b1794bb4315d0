#include "WordText.h"

#include "CompoundFile.h"
#include "PieceTable.h"
#include "PlainTextWriter.h"
#include "StreamsByContent.h"

#include <algorithm>
#include <vector>

namespace {

const size_t UTF16_UNIT = 2;
// The parts of the document given as its text, by their index in
// FibFacts::ccp: the main text, then its footnotes and endnotes, which the
// author wrote as part of it. Headers (repeated on every page, page
// numbers and fields), comments (a reviewer's, not the document's) and
// text boxes (laid out apart from the text) are left out, as a word
// processor's own plain-text export leaves them.
const int STORY_MAIN = 0;
const int STORY_FOOTNOTES = 1;
const int STORY_ENDNOTES = 4;
const int kStoriesGiven[] = {STORY_MAIN, STORY_FOOTNOTES, STORY_ENDNOTES};

// Without a piece table: how much of a run of text is looked at to tell
// 8-bit from UTF-16LE text.
const size_t kSampleForWidth = 4096;

// The first character of each part: the parts follow each other in the
// order of FibFacts::ccp.
uint64_t StoryStart(const cfb::FibFacts& facts, int nStory)
{
    uint64_t cp = 0;
    for (int i = 0; i < nStory; i++)
        cp += facts.ccp[i];
    return cp;
}

// Reads characters [cpFrom, cpTo) through the pieces into writer; false
// when the pieces give more characters than the document stream could hold.
bool PutPieces(const unsigned char* pDoc, size_t nDoc, const std::vector<CTextPiece>& pieces, uint64_t cpFrom,
               uint64_t cpTo, CPlainTextWriter& writer, size_t& nRead, bool& bPartial)
{
    for (const CTextPiece& piece : pieces) {
        const uint64_t cpStart = std::max<uint64_t>(piece.cpStart, cpFrom);
        const uint64_t cpEnd = std::min<uint64_t>(piece.cpEnd, cpTo);
        if (cpStart >= cpEnd)
            continue;
        const size_t nUnit = piece.bCompressed ? 1 : UTF16_UNIT;
        const uint64_t nFirst = piece.nOffset + (cpStart - piece.cpStart) * nUnit;
        uint64_t nCount = cpEnd - cpStart;
        if (nFirst >= nDoc) {
            bPartial = true;
            continue;
        }
        if (nCount > (nDoc - nFirst) / nUnit) {
            nCount = (nDoc - nFirst) / nUnit;
            bPartial = true;
        }
        // Pieces never share bytes in a sound document, so its characters
        // are fewer than its stream's bytes; a table that says otherwise
        // would have us read one stream over and over.
        nRead += (size_t)nCount;
        if (nRead > nDoc)
            return false;
        const unsigned char* p = pDoc + nFirst;
        if (piece.bCompressed)
            writer.Put1252(p, (size_t)nCount);
        else
            for (uint64_t i = 0; i < nCount; i++)
                writer.Put((char16_t)cfb::GetLE16(p + UTF16_UNIT * i));
    }
    return true;
}

bool TextFromPieceTable(const unsigned char* pDoc, size_t nDoc, const unsigned char* pTable, size_t nTable,
                        const cfb::FibFacts& facts, CWordText& text)
{
    std::vector<CTextPiece> pieces;
    if (!ReadPieceTable(pTable, nTable, facts, pieces, text.strWhyNot))
        return false;
    CPlainTextWriter writer;
    size_t nRead = 0;
    bool bPartial = false;
    for (int nStory : kStoriesGiven) {
        if (facts.ccp[nStory] == 0)
            continue;
        if (nStory != STORY_MAIN && writer.Characters() > 0)
            writer.Put(u'\r');   // a part starts on a line of its own
        const uint64_t cpFrom = StoryStart(facts, nStory);
        if (!PutPieces(pDoc, nDoc, pieces, cpFrom, cpFrom + facts.ccp[nStory], writer, nRead, bPartial)) {
            text.strWhyNot = "the piece table gives more characters than the document stream holds";
            return false;
        }
    }
    writer.Finish();
    text.strText = writer.TakeText();
    text.nCharacters = writer.Characters();
    text.bPartial = bPartial;
    text.origin = TextOrigin::PieceTable;
    return true;
}

// Whether a run of text without a piece table is UTF-16LE: by the count
// the block gives when the run's length fits it, else by its bytes.
bool RunIsUtf16(const unsigned char* p, size_t n, uint64_t nCharacters)
{
    if (nCharacters > 0 && n == nCharacters * UTF16_UNIT)
        return true;
    if (nCharacters > 0 && n == nCharacters)
        return false;
    const size_t nSample = std::min(n, kSampleForWidth) & ~(size_t)1;
    size_t nZeros = 0;
    for (size_t i = 1; i < nSample; i += 2)
        nZeros += p[i] == 0;
    // Latin text in UTF-16 has a zero in almost every high byte; 8-bit text has none.
    return nSample > 0 && nZeros * 2 > nSample / 2;
}

bool TextFromRange(const unsigned char* pDoc, size_t nDoc, const cfb::FibFacts& facts, CWordText& text)
{
    if (facts.fcMac <= facts.fcMin || facts.fcMin >= nDoc) {
        text.strWhyNot = "the document stream's text range is empty or lies past its end";
        return false;
    }
    size_t nRange = std::min<size_t>(facts.fcMac, nDoc) - facts.fcMin;
    const unsigned char* p = pDoc + facts.fcMin;
    // Some writers start the text further in and leave zeros before it
    // (an even count of them, so as not to split a UTF-16 character).
    size_t nPadding = 0;
    while (nPadding < nRange && p[nPadding] == 0)
        nPadding++;
    nPadding &= ~(size_t)1;
    p += nPadding;
    nRange -= nPadding;
    uint64_t nAll = 0;
    for (uint32_t c : facts.ccp)
        nAll += c;
    const bool bUtf16 = facts.bWord97 && RunIsUtf16(p, nRange, nAll);
    const size_t nUnit = bUtf16 ? UTF16_UNIT : 1;
    // The main text comes first in the run; the block's count of it, where
    // the run holds that many, marks its end.
    size_t nCount = nRange / nUnit;
    const uint64_t nMain = facts.ccp[STORY_MAIN];
    if (nMain > 0 && nMain <= nCount)
        nCount = (size_t)nMain;
    CPlainTextWriter writer;
    if (bUtf16)
        for (size_t i = 0; i < nCount; i++)
            writer.Put((char16_t)cfb::GetLE16(p + UTF16_UNIT * i));
    else
        writer.Put1252(p, nCount);
    writer.Finish();
    text.strText = writer.TakeText();
    text.nCharacters = writer.Characters();
    text.bPartial = facts.fcMac > nDoc;
    text.origin = TextOrigin::TextRange;
    return true;
}

}  // namespace

bool ReadWordText(const unsigned char* pDoc, size_t nDoc, const unsigned char* pTable, size_t nTable,
                  CWordText& text)
{
    text = CWordText();
    cfb::FibFacts facts;
    if (!cfb::ReadFib(pDoc, nDoc, facts)) {
        text.strWhyNot = "the document stream does not start with a Word file information block";
        return false;
    }
    // Word 6/95 keeps its pieces elsewhere; its main text is read from its range.
    if (facts.bWord97 && pTable && TextFromPieceTable(pDoc, nDoc, pTable, nTable, facts, text))
        return true;
    const std::string strWhyNoPieces = facts.bWord97 && !pTable ? "the table stream is lost" : text.strWhyNot;
    if (!TextFromRange(pDoc, nDoc, facts, text))
        return false;
    text.strWhyNot = strWhyNoPieces;
    return true;
}

const char* DescribeTextOrigin(TextOrigin origin)
{
    switch (origin) {
    case TextOrigin::PieceTable: return "text from the piece table";
    case TextOrigin::TextRange: return "text from the text range; formatting marks may show";
    case TextOrigin::SectorScan: return "text found by scanning sectors";
    default: return "no text";
    }
}
