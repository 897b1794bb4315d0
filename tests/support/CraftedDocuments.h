// Word 97 document streams made in the tests, from the published layout:
// a file information block, the text's pieces after it, and a table
// stream holding the piece table; the tests then bend one field at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crafted {

typedef std::vector<unsigned char> Bytes;

struct Piece {
    std::u16string text;
    bool bCompressed;   // stored 8-bit (each unit must be below 0x100)
};

struct Document {
    Bytes doc;     // the WordDocument stream
    Bytes table;   // the table stream (1Table)
};

// The block's places the tests bend.
const size_t FIB_OFS_FCMIN = 0x18;
const size_t FIB_OFS_FCMAC = 0x1C;
const size_t FIB_OFS_CCP_TEXT = 0x4C;
const size_t FIB_OFS_CCP_FTN = 0x50;
const size_t FIB_OFS_FC_CLX = 0x9A + 33 * 8;
const size_t FIB_OFS_LCB_CLX = FIB_OFS_FC_CLX + 4;
// Where the first piece's bytes begin, and where the piece table begins in
// the table stream (after formatting runs of that many bytes).
const size_t TEXT_START = 0x400;
const size_t TABLE_RUNS = 6;

// The pieces stored one after the other from TEXT_START, in the order
// given, and listed in the piece table in order (character positions
// counting on); the main text is all of them unless ccpText is given.
Document Make(const std::vector<Piece>& pieces, int64_t ccpText = -1);
// Where piece i's descriptor and its character positions lie in the table.
size_t PieceDescriptorAt(const Document& d, size_t i);
size_t CharacterPositionAt(const Document& d, size_t i);

// A Word 6/95 document stream: its block and 8-bit text from TEXT_START.
Bytes MakeWord6(const std::string& text);

}  // namespace crafted
