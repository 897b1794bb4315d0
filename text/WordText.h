// The text of a Word 97-2003 (or 6/95) document stream, as plain UTF-8:
// by its piece table when the table stream is there, else from the text
// range its file information block gives. Pure functions over bytes in
// memory; every offset and count read is checked against them, and the
// work is linear in them.
#pragma once

#include <cstddef>
#include <string>

// Where a text came from, and so how sure it is.
enum class TextOrigin {
    None,         // no text
    PieceTable,   // the document's own map of its characters
    TextRange,    // the run of the document stream the text lies in; formatting marks may show
    SectorScan    // a document stream found by scanning the file's sectors
};

struct CWordText {
    std::string strText;       // UTF-8
    size_t nCharacters = 0;    // code points in strText
    TextOrigin origin = TextOrigin::None;
    // Part of the text lies past the end of what was given (a stream cut short).
    bool bPartial = false;
    // Why there is no text, or why the piece table could not be used.
    std::string strWhyNot;
};

// The text of the document stream pDoc (nDoc bytes); pTable, its table
// stream, may be null when it is lost. False when neither gives a text.
bool ReadWordText(const unsigned char* pDoc, size_t nDoc, const unsigned char* pTable, size_t nTable,
                  CWordText& text);

// The words for a text's origin in a report: "text from the piece table", ...
const char* DescribeTextOrigin(TextOrigin origin);
