#include "PieceTable.h"

#include "CompoundFile.h"

namespace {

// The table (Clx): formatting runs (clxt 1, a 16-bit length, that many
// bytes), then the pieces (clxt 2, a 32-bit length, then n + 1 character
// positions and n piece descriptors of 8 bytes).
const unsigned char CLXT_PRC = 0x01;
const unsigned char CLXT_PCDT = 0x02;
const size_t PRC_HEADER = 3;
const size_t PCDT_HEADER = 5;
const size_t CP_SIZE = 4;
const size_t PCD_SIZE = 8;
// In a piece descriptor: 2 bytes of flags, the place of its bytes, 2 bytes
// of formatting.
const size_t PCD_OFS_FC = 2;
// The place: bit 30 says the piece is 8-bit, and then its bytes begin at
// half the rest; bit 31 is always clear.
const uint32_t FC_COMPRESSED = 0x40000000;
const uint32_t FC_RESERVED = 0x80000000;
const uint32_t FC_VALUE = 0x3FFFFFFF;

}  // namespace

bool ReadPieceTable(const unsigned char* pTable, size_t nTable, const cfb::FibFacts& facts,
                    std::vector<CTextPiece>& pieces, std::string& strWhyNot)
{
    pieces.clear();
    if (facts.lcbClx == 0) {
        strWhyNot = "the document names no piece table";
        return false;
    }
    if (facts.fcClx > nTable || facts.lcbClx > nTable - facts.fcClx) {
        strWhyNot = "the piece table lies past the end of the table stream";
        return false;
    }
    const unsigned char* p = pTable + facts.fcClx;
    const size_t n = facts.lcbClx;
    size_t at = 0;
    while (at < n && p[at] == CLXT_PRC) {
        if (at + PRC_HEADER > n) {
            strWhyNot = "the piece table's formatting runs are cut";
            return false;
        }
        at += PRC_HEADER + cfb::GetLE16(p + at + 1);
    }
    if (at + PCDT_HEADER > n || p[at] != CLXT_PCDT) {
        strWhyNot = "the piece table holds no pieces";
        return false;
    }
    const uint32_t lcb = cfb::GetLE32(p + at + 1);
    at += PCDT_HEADER;
    if (lcb > n - at || lcb < CP_SIZE + PCD_SIZE + CP_SIZE || (lcb - CP_SIZE) % (CP_SIZE + PCD_SIZE) != 0) {
        strWhyNot = "the piece table's length does not fit its pieces";
        return false;
    }
    const size_t nPieces = (lcb - CP_SIZE) / (CP_SIZE + PCD_SIZE);
    const unsigned char* pCps = p + at;
    const unsigned char* pPcds = pCps + (nPieces + 1) * CP_SIZE;
    pieces.resize(nPieces);
    for (size_t i = 0; i < nPieces; i++) {
        CTextPiece& piece = pieces[i];
        piece.cpStart = cfb::GetLE32(pCps + i * CP_SIZE);
        piece.cpEnd = cfb::GetLE32(pCps + (i + 1) * CP_SIZE);
        if (piece.cpEnd < piece.cpStart || (i == 0 && piece.cpStart != 0)) {
            strWhyNot = "the piece table's character positions run backwards";
            pieces.clear();
            return false;
        }
        const uint32_t fc = cfb::GetLE32(pPcds + i * PCD_SIZE + PCD_OFS_FC);
        if (fc & FC_RESERVED) {
            strWhyNot = "a piece's place in the document stream is not one";
            pieces.clear();
            return false;
        }
        piece.bCompressed = (fc & FC_COMPRESSED) != 0;
        piece.nOffset = piece.bCompressed ? (fc & FC_VALUE) / 2 : (fc & FC_VALUE);
    }
    return true;
}
