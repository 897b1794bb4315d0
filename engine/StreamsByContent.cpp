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
const int FIB_OFS_FCMIN = 0x18;
const int FIB_OFS_FCMAC = 0x1C;
// The character counts: Word 97's follow cbMac and two reserved fields,
// one reserved field (the macro text's) lies among them; Word 6/95's main
// text count stands after its four spare offsets.
const int kCcpOffsets97[FibFacts::kStories] = {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68};
const int FIB6_OFS_CCP_TEXT = 0x34;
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
// The class stream's header: reserved 0xFFFE0001, version, then -1, the
// class identifier; then its strings, each after its length (ANSI in
// bytes, Unicode in characters), the Unicode ones only after their marker.
const unsigned char kCompObjStart[] = {0x01, 0x00, 0xFE, 0xFF};
const size_t COMPOBJ_HEADER_SIZE = 28;
const uint32_t COMPOBJ_UNICODE_MARKER = 0x71B239F4;
// A clipboard format given by number rather than by name.
const uint32_t CLIPBOARD_FORMAT_BY_NUMBER = 0xFFFFFFFE;
// No string of the class stream is anywhere near this long.
const uint32_t kCompObjStringLimit = 4096;

// The embedding stream of an embedded object: its version, flags, the
// link update option, and two fields that are zero unless it is linked,
// 20 bytes in all.
const uint32_t OLE_STREAM_VERSION = 0x02000001;
const int OLE_OFS_FLAGS = 4;
const int OLE_OFS_RESERVED = 12;
const int OLE_OFS_MONIKER_SIZE = 16;
const uint32_t OLE_FLAGS_KNOWN = 0x00001001;
const uint64_t OLE_EMBEDDED_LENGTH = 20;

// The class stream's length: its header, its three ANSI strings and, where
// the marker follows, the Unicode ones; 0 when a length runs past p.
uint64_t CompObjLength(const unsigned char* p, size_t n)
{
    size_t at = COMPOBJ_HEADER_SIZE;
    // A length-prefixed string, or a clipboard format (by number, none, or
    // by name); false when it does not fit.
    auto skip = [&](size_t nUnit, bool bFormat) {
        if (at + 4 > n)
            return false;
        const uint32_t nMarker = GetLE32(p + at);
        at += 4;
        if (bFormat && nMarker >= CLIPBOARD_FORMAT_BY_NUMBER)
            at += 4;
        else if (nMarker > kCompObjStringLimit)
            return false;
        else
            at += (size_t)nMarker * nUnit;
        return at <= n;
    };
    if (!skip(1, false) || !skip(1, true) || !skip(1, false))
        return 0;
    if (at + 4 > n || GetLE32(p + at) != COMPOBJ_UNICODE_MARKER)
        return at;
    at += 4;
    if (!skip(2, false) || !skip(2, true) || !skip(2, false))
        return 0;
    return at;
}

bool IsEmbeddedOleStream(const unsigned char* p, size_t n)
{
    return n >= OLE_EMBEDDED_LENGTH && GetLE32(p) == OLE_STREAM_VERSION &&
           (GetLE32(p + OLE_OFS_FLAGS) & ~OLE_FLAGS_KNOWN) == 0 && GetLE32(p + OLE_OFS_RESERVED) == 0 &&
           GetLE32(p + OLE_OFS_MONIKER_SIZE) == 0;
}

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
    case StreamKind::Ole: return std::u16string(1, u'\x01') + u"Ole";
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
    facts.fcMin = GetLE32(p + FIB_OFS_FCMIN);
    facts.fcMac = GetLE32(p + FIB_OFS_FCMAC);
    if (wIdent == WIDENT_WORD6 && nFib >= NFIB_WORD6_LOWEST && nFib <= NFIB_WORD6_HIGHEST) {
        if (n >= (size_t)FIB6_OFS_CCP_TEXT + 4)
            facts.ccp[0] = GetLE32(p + FIB6_OFS_CCP_TEXT);
        return true;
    }
    if (wIdent != WIDENT_WORD97 || nFib < NFIB_WORD97_LOWEST || n < (size_t)FIB_OFS_FCLCB)
        return false;
    if (GetLE16(p + FIB_OFS_CSW) != FIB_CSW_WORD97 || GetLE16(p + FIB_OFS_CSLW) != FIB_CSLW_WORD97)
        return false;
    facts.bWord97 = true;
    facts.bTable1 = (GetLE16(p + FIB_OFS_FLAGS) & FIB_FLAG_WHICH_TABLE) != 0;
    facts.nStreamEnd = GetLE32(p + FIB_OFS_CBMAC);
    for (int i = 0; i < FibFacts::kStories; i++)
        facts.ccp[i] = GetLE32(p + kCcpOffsets97[i]);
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
    if (IsEmbeddedOleStream(p, n))
        return StreamKind::Ole;
    return StreamKind::Unknown;
}

uint64_t OwnLengthOf(StreamKind kind, const unsigned char* p, size_t n)
{
    switch (kind) {
    case StreamKind::SummaryInformation:
    case StreamKind::DocumentSummaryInformation: return PropertySetLength(p, n);
    case StreamKind::CompObj: return CompObjLength(p, n);
    case StreamKind::Ole: return OLE_EMBEDDED_LENGTH;
    default: return 0;
    }
}

}  // namespace cfb
