#include "StreamsByContent.h"

#include "CompoundFile.h"

#include <algorithm>
#include <cstring>

namespace cfb {

namespace {

// The file information block's identifiers and places (Word 97 and later
// unless named otherwise).
const uint16_t WIDENT_WORD97 = 0xA5EC;
const uint16_t WIDENT_WORD6 = 0xA5DC;
const uint16_t NFIB_WORD97_LOWEST = 0x00C1;
const uint16_t NFIB_WORD6_LOWEST = 0x0065;
const uint16_t NFIB_WORD6_HIGHEST = 0x0069;
const int FIB_OFS_WIDENT = 0x00;
const int FIB_OFS_NFIB = 0x02;
const int FIB_OFS_FLAGS = 0x0A;
const uint16_t FIB_FLAG_WHICH_TABLE = 0x0200;
const int FIB_OFS_CSW = 0x20;
const uint16_t FIB_CSW_WORD97 = 0x000E;
const int FIB_OFS_CSLW = 0x3E;
const uint16_t FIB_CSLW_WORD97 = 0x0016;
const int FIB_OFS_CBMAC = 0x40;
const int FIB_OFS_CB_FCLCB = 0x98;
const int FIB_OFS_FCLCB = 0x9A;
const int FCLCB_INDEX_CLX = 33;
// The pairs of Word 97's own block (FibRgFcLcb97): all place parts in the
// table stream.
const int FCLCB_COUNT_WORD97 = 93;
// No part of a real table stream lies this far out.
const uint64_t kTableEndLimit = 256u << 20;

// A piece table: clxt 2, its length, then the pieces' character places;
// formatting runs before it have clxt 1 and a 16-bit length.
const unsigned char CLXT_PRC = 0x01;
const unsigned char CLXT_PCDT = 0x02;

// The property sets' header: byte order, format 0, then after the system
// and class identifiers the count of sections and the first section's
// format identifier.
const int PS_OFS_FMTID = 0x1C;
const int PS_OFS_COUNT = 0x18;
const unsigned char kSummaryFmtid[16] = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                         0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const unsigned char kDocumentSummaryFmtid[16] = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                 0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
// The class stream's header: reserved 0xFFFE0001, version, then -1.
const unsigned char kCompObjStart[] = {0x01, 0x00, 0xFE, 0xFF};

}  // namespace

std::u16string StreamNameOf(StreamKind kind)
{
    switch (kind) {
    case StreamKind::WordDocument: return u"WordDocument";
    // The first unit is a control character, put apart so that no letter
    // after it is read as one more hex digit.
    case StreamKind::SummaryInformation: return std::u16string(1, u'\x05') + u"SummaryInformation";
    case StreamKind::DocumentSummaryInformation: return std::u16string(1, u'\x05') + u"DocumentSummaryInformation";
    case StreamKind::CompObj: return std::u16string(1, u'\x01') + u"CompObj";
    default: return u"";
    }
}

bool ReadFib(const unsigned char* p, size_t n, FibFacts& facts)
{
    if (n < (size_t)FIB_OFS_CSW)
        return false;
    const uint16_t wIdent = GetLE16(p + FIB_OFS_WIDENT);
    const uint16_t nFib = GetLE16(p + FIB_OFS_NFIB);
    facts = FibFacts();
    if (wIdent == WIDENT_WORD6 && nFib >= NFIB_WORD6_LOWEST && nFib <= NFIB_WORD6_HIGHEST)
        return true;
    if (wIdent != WIDENT_WORD97 || nFib < NFIB_WORD97_LOWEST || n < (size_t)FIB_OFS_FCLCB)
        return false;
    if (GetLE16(p + FIB_OFS_CSW) != FIB_CSW_WORD97 || GetLE16(p + FIB_OFS_CSLW) != FIB_CSLW_WORD97)
        return false;
    facts.bWord97 = true;
    facts.bTable1 = (GetLE16(p + FIB_OFS_FLAGS) & FIB_FLAG_WHICH_TABLE) != 0;
    facts.nStreamEnd = GetLE32(p + FIB_OFS_CBMAC);
    const int nPairs = std::min<int>(GetLE16(p + FIB_OFS_CB_FCLCB), FCLCB_COUNT_WORD97);
    for (int i = 0; i < nPairs && (size_t)FIB_OFS_FCLCB + 8 * i + 8 <= n; i++) {
        const uint32_t fc = GetLE32(p + FIB_OFS_FCLCB + 8 * i);
        const uint32_t lcb = GetLE32(p + FIB_OFS_FCLCB + 8 * i + 4);
        if (i == FCLCB_INDEX_CLX) {
            facts.fcClx = fc;
            facts.lcbClx = lcb;
        }
        const uint64_t nEnd = (uint64_t)fc + lcb;
        if (lcb > 0 && nEnd <= kTableEndLimit)
            facts.nTableEnd = std::max(facts.nTableEnd, nEnd);
    }
    return true;
}

bool HoldsPieceTable(const unsigned char* p, size_t n, const FibFacts& facts)
{
    size_t at = 0;
    // Formatting runs first: clxt, then a 16-bit length and that many bytes.
    while (at < n && p[at] == CLXT_PRC) {
        if (at + 3 > n)
            return false;
        at += 3 + GetLE16(p + at + 1);
    }
    if (at + 9 > n || p[at] != CLXT_PCDT)
        return false;
    const uint32_t lcbPlcPcd = GetLE32(p + at + 1);
    return (uint64_t)at + 5 + lcbPlcPcd == facts.lcbClx && lcbPlcPcd >= 4 + 8 + 4 && GetLE32(p + at + 5) == 0;
}

uint64_t PropertySetLength(const unsigned char* p, size_t n)
{
    if (n < (size_t)PS_OFS_FMTID + 20 || GetLE16(p) != BYTE_ORDER_LITTLE_ENDIAN)
        return 0;
    const uint32_t nSections = GetLE32(p + PS_OFS_COUNT);
    uint64_t nEnd = 0;
    for (uint32_t i = 0; i < nSections && i < 4; i++) {
        const size_t at = PS_OFS_FMTID + 20 * i;
        if (at + 20 > n)
            return 0;
        const uint32_t nOffset = GetLE32(p + at + 16);
        if (nOffset + 4 > n)
            return 0;   // the section's length lies beyond what was given
        nEnd = std::max<uint64_t>(nEnd, (uint64_t)nOffset + GetLE32(p + nOffset));
    }
    return nEnd;
}

StreamKind KindOfStreamStart(const unsigned char* p, size_t n)
{
    FibFacts facts;
    if (ReadFib(p, n, facts))
        return StreamKind::WordDocument;
    if (n >= (size_t)PS_OFS_FMTID + 16 && GetLE16(p) == BYTE_ORDER_LITTLE_ENDIAN && GetLE16(p + 2) == 0) {
        if (memcmp(p + PS_OFS_FMTID, kSummaryFmtid, 16) == 0)
            return StreamKind::SummaryInformation;
        if (memcmp(p + PS_OFS_FMTID, kDocumentSummaryFmtid, 16) == 0)
            return StreamKind::DocumentSummaryInformation;
    }
    if (n >= 12 && memcmp(p, kCompObjStart, sizeof kCompObjStart) == 0 && GetLE32(p + 8) == 0xFFFFFFFFu)
        return StreamKind::CompObj;
    return StreamKind::Unknown;
}

}  // namespace cfb
