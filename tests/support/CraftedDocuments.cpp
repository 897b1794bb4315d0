/*
 * Builds Word document streams byte by byte for tests. Make writes a block of TEXT_START bytes
 * with the Word 97 identification and counts, appends each piece's text after it, and builds a
 * table stream with one formatting-run block followed by the piece table. It records that table's
 * offset and length in the block. CharacterPositionAt and PieceDescriptorAt give offsets into that
 * table, so a test can alter one entry. MakeWord6 writes the older block with its 8-bit text right
 * after it.
 */
#include "CraftedDocuments.h"

#include "CompoundFile.h"

#include <algorithm>

using cfb::GetLE32;
using cfb::SetLE16;
using cfb::SetLE32;

namespace crafted {

namespace {

const uint16_t WIDENT_WORD97 = 0xA5EC;
const uint16_t NFIB_WORD97 = 0x00C1;
const uint16_t WIDENT_WORD6 = 0xA5DC;
const uint16_t NFIB_WORD6 = 0x0065;
const size_t FIB_OFS_NFIB = 0x02;
const size_t FIB_OFS_FLAGS = 0x0A;
const uint16_t FIB_FLAG_TABLE1 = 0x0200;
const size_t FIB_OFS_CSW = 0x20;
const size_t FIB_OFS_CSLW = 0x3E;
const size_t FIB_OFS_CBMAC = 0x40;
const size_t FIB_OFS_CB_FCLCB = 0x98;
const size_t FIB6_OFS_CCP_TEXT = 0x34;
const uint32_t FC_COMPRESSED = 0x40000000;

// Little-endian: the low byte first.
void Put16(Bytes& b, uint16_t v)
{
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, (uint16_t)v);
    Put16(b, (uint16_t)(v >> 16));
}

// Where the piece table's character positions begin: after the runs, the
// clxt byte and the table's length.
size_t PieceListAt()
{
    // With TABLE_RUNS of 6: 6 + 1 + 4 = 11.
    return TABLE_RUNS + 1 + 4;
}

}  // namespace

Document Make(const std::vector<Piece>& pieces, int64_t ccpText)
{
    Document d;
    d.doc.assign(TEXT_START, 0);
    SetLE16(&d.doc[0], WIDENT_WORD97);
    SetLE16(&d.doc[FIB_OFS_NFIB], NFIB_WORD97);
    SetLE16(&d.doc[FIB_OFS_FLAGS], FIB_FLAG_TABLE1);
    SetLE16(&d.doc[FIB_OFS_CSW], 14);
    SetLE16(&d.doc[FIB_OFS_CSLW], 22);
    SetLE16(&d.doc[FIB_OFS_CB_FCLCB], 93);
    std::vector<uint32_t> cps = {0}, fcs;
    for (const Piece& piece : pieces) {
        const size_t at = d.doc.size();
        for (char16_t c : piece.text) {
            if (piece.bCompressed)
                d.doc.push_back((unsigned char)c);
            else
                Put16(d.doc, c);
        }
        // A compressed piece's position is doubled and flagged. Two 8-bit pieces "ab" and "cd"
        // give 0x800 | FC_COMPRESSED and 0x804 | FC_COMPRESSED, with character positions {0, 2,
        // 4}.
        fcs.push_back(piece.bCompressed ? (uint32_t)(at * 2) | FC_COMPRESSED : (uint32_t)at);
        cps.push_back(cps.back() + (uint32_t)piece.text.size());
    }
    SetLE32(&d.doc[FIB_OFS_FCMIN], TEXT_START);
    SetLE32(&d.doc[FIB_OFS_FCMAC], (uint32_t)d.doc.size());
    SetLE32(&d.doc[FIB_OFS_CBMAC], (uint32_t)d.doc.size());
    // ccpText below 0 takes the last character position, so every piece counts as main text.
    SetLE32(&d.doc[FIB_OFS_CCP_TEXT], ccpText < 0 ? cps.back() : (uint32_t)ccpText);

    // Formatting runs first (one, of TABLE_RUNS - 3 bytes), then the pieces.
    d.table = {0x01};
    Put16(d.table, TABLE_RUNS - 3);
    d.table.resize(TABLE_RUNS, 0);
    d.table.push_back(0x02);
    // Four bytes per character position (one more than the pieces) and eight per descriptor: two
    // pieces give 12 + 16 = 28.
    Put32(d.table, (uint32_t)(4 * cps.size() + 8 * fcs.size()));
    for (uint32_t cp : cps)
        Put32(d.table, cp);
    for (uint32_t fc : fcs) {
        Put16(d.table, 0);
        Put32(d.table, fc);
        Put16(d.table, 0);
    }
    SetLE32(&d.doc[FIB_OFS_FC_CLX], 0);
    SetLE32(&d.doc[FIB_OFS_LCB_CLX], (uint32_t)d.table.size());
    return d;
}

size_t CharacterPositionAt(const Document&, size_t i)
{
    return PieceListAt() + 4 * i;
}

size_t PieceDescriptorAt(const Document& d, size_t i)
{
    // The count comes back from the stored length, which is 12n + 4 for n pieces. With 28 bytes n
    // is 2, and descriptor 0 begins at 11 + 12 = 23; its position field lies 2 bytes further in.
    const size_t nPieces = (GetLE32(&d.table[TABLE_RUNS + 1]) - 4) / 12;
    return PieceListAt() + 4 * (nPieces + 1) + 8 * i;
}

Bytes MakeWord6(const std::string& text)
{
    Bytes doc(TEXT_START + text.size(), 0);
    SetLE16(&doc[0], WIDENT_WORD6);
    SetLE16(&doc[FIB_OFS_NFIB], NFIB_WORD6);
    std::copy(text.begin(), text.end(), doc.begin() + TEXT_START);
    SetLE32(&doc[FIB_OFS_FCMIN], TEXT_START);
    SetLE32(&doc[FIB_OFS_FCMAC], (uint32_t)doc.size());
    SetLE32(&doc[FIB6_OFS_CCP_TEXT], (uint32_t)text.size());
    return doc;
}

}  // namespace crafted
