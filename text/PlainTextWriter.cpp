/*
 * Turns Word's UTF-16 code units, or code page 1252 bytes, into UTF-8 text one character at a
 * time. Put does the work: it pairs surrogates, counts nested fields so only their results show,
 * makes table cell marks into tabs and line ends, and maps other controls through the table.
 * Put1252 copies runs of printable ASCII and hands every other byte to Put, so both share one
 * state. Finish must follow the last character.
 */
#include "PlainTextWriter.h"

#include "CodePage1252.h"
#include "EntryNames.h"

namespace {

// Word's special characters in the text.
const char16_t CH_PICTURE = 0x01;
const char16_t CH_FOOTNOTE_REF = 0x02;
const char16_t CH_COMMENT_REF = 0x05;
const char16_t CH_CELL_MARK = 0x07;
const char16_t CH_DRAWN_OBJECT = 0x08;
const char16_t CH_TAB = 0x09;
const char16_t CH_LINE_FEED = 0x0A;
const char16_t CH_LINE_BREAK = 0x0B;
const char16_t CH_PAGE_BREAK = 0x0C;
const char16_t CH_PARAGRAPH = 0x0D;
const char16_t CH_COLUMN_BREAK = 0x0E;
const char16_t CH_FIELD_BEGIN = 0x13;
const char16_t CH_FIELD_SEPARATOR = 0x14;
const char16_t CH_FIELD_END = 0x15;
const char16_t CH_NONBREAKING_HYPHEN = 0x1E;
const char16_t CH_OPTIONAL_HYPHEN = 0x1F;
const char16_t FIRST_PRINTABLE = 0x20;
const char16_t ASCII_END = 0x80;

const char32_t REPLACEMENT_CHARACTER = 0xFFFD;
const char16_t HIGH_SURROGATE_FIRST = 0xD800;
const char16_t LOW_SURROGATE_FIRST = 0xDC00;
const char16_t SURROGATE_END = 0xE000;

// What each control character becomes; NOTHING for the anchors of
// pictures, objects, notes and comments, which show nothing in text. A
// control character not listed becomes nothing too.
const char32_t NOTHING = 0;
struct CSpecialCharacter {
    char16_t c;
    char32_t replacement;
};
const CSpecialCharacter kSpecialCharacters[] = {
    {CH_PICTURE, NOTHING},
    {CH_FOOTNOTE_REF, NOTHING},
    {CH_COMMENT_REF, NOTHING},
    {CH_DRAWN_OBJECT, NOTHING},
    {CH_OPTIONAL_HYPHEN, NOTHING},
    {CH_TAB, U'\t'},
    {CH_LINE_FEED, U'\n'},
    {CH_LINE_BREAK, U'\n'},
    {CH_PAGE_BREAK, U'\n'},
    {CH_PARAGRAPH, U'\n'},
    {CH_COLUMN_BREAK, U'\n'},
    {CH_NONBREAKING_HYPHEN, U'-'},
};

}  // namespace

void CPlainTextWriter::Put(char16_t c)
{
    // Most of a document: a printable ASCII character, written as it is.
    if (c >= FIRST_PRINTABLE && c < ASCII_END && !m_highSurrogate && Showing()) {
        m_strText.push_back((char)c);
        m_nCharacters++;
        m_bAfterCell = false;
        return;
    }
    // A held high surrogate is settled by the next unit: a low one completes it, e.g. 0xD83D then
    // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; anything else becomes a replacement
    // character and is then handled in its own right.
    if (m_highSurrogate) {
        const char16_t high = m_highSurrogate;
        m_highSurrogate = 0;
        if (c >= LOW_SURROGATE_FIRST && c < SURROGATE_END) {
            Emit(0x10000 + (((char32_t)high - HIGH_SURROGATE_FIRST) << 10) + (c - LOW_SURROGATE_FIRST));
            return;
        }
        Emit(REPLACEMENT_CHARACTER);
    }
    // Field marks are counted even while hidden, so nesting stays right: 0x13 PAGE 0x14 3 0x15
    // writes only 3.
    switch (c) {
    case CH_FIELD_BEGIN:
        m_fields.push_back(false);
        m_nInCode++;
        return;
    // A separator with no open field, or a second one in the same field, changes nothing.
    case CH_FIELD_SEPARATOR:
        if (!m_fields.empty() && !m_fields.back()) {
            m_fields.back() = true;
            m_nInCode--;
        }
        return;
    case CH_FIELD_END:
        // An end without a begin is a stray mark: nothing to close.
        if (!m_fields.empty()) {
            if (!m_fields.back())
                m_nInCode--;
            m_fields.pop_back();
        }
        return;
    default: break;
    }
    if (!Showing())
        return;
    if (c == CH_CELL_MARK) {
        // A cell's end is a tab; the row's end, a second mark straight
        // after, ends the line instead.
        if (m_bAfterCell) {
            // The tab just written is a single byte, so it is overwritten in place and the count
            // stays right: a, mark, b, mark, mark gives a, tab, b, line end.
            m_strText.back() = '\n';
            m_bAfterCell = false;
        } else {
            Emit(U'\t');
            m_bAfterCell = true;
        }
        return;
    }
    m_bAfterCell = false;
    // Held back, writing nothing, until the next unit says what it becomes.
    if (c >= HIGH_SURROGATE_FIRST && c < LOW_SURROGATE_FIRST) {
        m_highSurrogate = c;
        return;
    }
    if (c >= LOW_SURROGATE_FIRST && c < SURROGATE_END) {
        Emit(REPLACEMENT_CHARACTER);
        return;
    }
    if (c >= FIRST_PRINTABLE) {
        Emit(c);
        return;
    }
    for (const CSpecialCharacter& special : kSpecialCharacters)
        if (special.c == c) {
            if (special.replacement != NOTHING)
                Emit(special.replacement);
            return;
        }
}

void CPlainTextWriter::Put1252(const unsigned char* p, size_t n)
{
    size_t i = 0;
    while (i < n) {
        size_t nRun = 0;
        // A run is gathered only when Put's fast path would apply too; otherwise each byte goes
        // through Put, keeping surrogate and field state. Printable ASCII bytes are the same in
        // code page 1252 and UTF-8.
        if (!m_highSurrogate && Showing())
            while (i + nRun < n && p[i + nRun] >= FIRST_PRINTABLE && p[i + nRun] < ASCII_END)
                nRun++;
        if (nRun) {
            m_strText.append(reinterpret_cast<const char*>(p + i), nRun);
            m_nCharacters += nRun;
            m_bAfterCell = false;
            i += nRun;
        } else {
            Put(UnicodeOf1252(p[i++]));
        }
    }
}

void CPlainTextWriter::Finish()
{
    // A high surrogate with nothing after it becomes one replacement character.
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        Emit(REPLACEMENT_CHARACTER);
    }
}

void CPlainTextWriter::Emit(char32_t c)
{
    // Each call counts one code point, whatever its UTF-8 length.
    cfb::AppendUtf8(m_strText, c);
    m_nCharacters++;
}
