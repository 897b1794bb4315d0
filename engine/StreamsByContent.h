// Knowing a stream by its first bytes, when the directory entry that named
// it is lost: Word's document stream by its file information block, the
// two property sets by their format identifiers, the class stream by its
// header. Pure functions over bytes held in memory; each checks every
// offset it reads against what it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cfb {

enum class StreamKind {
    Unknown,
    WordDocument,                 // a Word 97 or later, or Word 6/95, document stream
    SummaryInformation,
    DocumentSummaryInformation,
    CompObj,
    Ole                           // the embedding's \1Ole stream, of an embedded (not linked) object
};

// The stream's name as Word's readers look it up ("WordDocument",
// "\x05SummaryInformation", ...); empty for Unknown.
std::u16string StreamNameOf(StreamKind kind);

// What a stream starting with these bytes (at most a sector) is.
StreamKind KindOfStreamStart(const unsigned char* p, size_t n);

// What a Word 97 or later document stream's file information block says
// of the document's other parts.
struct FibFacts {
    bool bWord97 = false;        // the block of Word 97 and later; else of Word 6/95
    bool bTable1 = false;        // the table stream is 1Table (else 0Table)
    uint32_t nStreamEnd = 0;     // cbMac: the bytes of the document stream that mean anything
    uint64_t nTableEnd = 0;      // the end of the furthest part it places in the table stream
    uint32_t fcClx = 0;          // where the piece table lies in the table stream
    uint32_t lcbClx = 0;
    // Where the text lies in the document stream when it is in one run
    // (fcMin to fcMac), and the characters of each part of the document,
    // in the order the piece table holds them: the main text, footnotes,
    // headers, comments, endnotes, text boxes, header text boxes. Word
    // 6/95's block gives the range and the main text's count only.
    uint32_t fcMin = 0;
    uint32_t fcMac = 0;
    static const int kStories = 7;
    uint32_t ccp[kStories] = {};
};

// Reads the block at the start of a document stream (n bytes of it).
bool ReadFib(const unsigned char* p, size_t n, FibFacts& facts);

// Whether a table stream whose bytes from offset facts.fcClx are p (n of
// them) holds the piece table the block names there: its pieces' table
// (after any formatting runs) as long as the block says, starting at
// character 0.
bool HoldsPieceTable(const unsigned char* p, size_t n, const FibFacts& facts);

// The length a property set stream's header and sections call for, 0 when
// p (n bytes, its start) does not say.
uint64_t PropertySetLength(const unsigned char* p, size_t n);

// The length a stream of this kind starting with p (n bytes) calls for by
// its own fields, 0 when they do not say (a document stream's is its
// block's, see ReadFib).
uint64_t OwnLengthOf(StreamKind kind, const unsigned char* p, size_t n);

}  // namespace cfb
