/*
 * Describes how a compound file header changed between a before and an after copy, one line per
 * changed field. ExplainHeaderChanges walks a fixed table of fields, and ExplainField adds "name:
 * old -> new", with both values formatted by the field's kind, only where the bytes differ. The
 * DIFAT entries are compared in runs of like entries. Both buffers must hold the whole header
 * through its last DIFAT entry.
 */
#include "HeaderExplain.h"

#include "CompoundFile.h"

#include <cstring>

namespace {

enum FieldKind {
    kBytes,     // shown as hex bytes
    kHex16,     // a 16-bit number, shown as 0x003E
    kCount,     // a 32-bit count, shown in decimal
    kSector,    // a 32-bit sector number, special values by name
};

struct HeaderField {
    int nOffset;
    int nSize;
    const char* pszName;
    FieldKind kind;
};

// Offsets are in header order, and each size must suit its kind because FormatValue reads that
// many bytes: 2 for kHex16, 4 for kCount and kSector.
const HeaderField kFields[] = {
    {0x00, 8, "Header Signature", kBytes},
    {0x08, 16, "Header CLSID", kBytes},
    {0x18, 2, "Minor Version", kHex16},
    {0x1A, 2, "Major Version", kHex16},
    {0x1C, 2, "Byte Order", kHex16},
    {0x1E, 2, "Sector Shift", kHex16},
    {0x20, 2, "Mini Sector Shift", kHex16},
    {0x22, 6, "Reserved", kBytes},
    {cfb::OFS_NUM_DIR_SECTORS, 4, "Number of Directory Sectors", kCount},
    {cfb::OFS_NUM_FAT_SECTORS, 4, "Number of FAT Sectors", kCount},
    {cfb::OFS_FIRST_DIR_SECTOR, 4, "First Directory Sector Location", kSector},
    {cfb::OFS_TRANSACTION, 4, "Transaction Signature Number", kCount},
    {cfb::OFS_MINI_CUTOFF, 4, "Mini Stream Cutoff Size", kCount},
    {cfb::OFS_FIRST_MINIFAT, 4, "First Mini FAT Sector Location", kSector},
    {cfb::OFS_NUM_MINIFAT, 4, "Number of Mini FAT Sectors", kCount},
    {cfb::OFS_FIRST_DIFAT, 4, "First DIFAT Sector Location", kSector},
    {cfb::OFS_NUM_DIFAT, 4, "Number of DIFAT Sectors", kCount},
};

CString FormatValue(const unsigned char* p, int nSize, FieldKind kind)
{
    CString s;
    switch (kind) {
    case kBytes:
        for (int i = 0; i < nSize; ++i) {
            CString b;
            // Bytes are joined by single spaces with none leading, so bytes 0x0A and 0xFF give "0A
            // FF".
            b.Format(i ? " %02X" : "%02X", p[i]);
            s += b;
        }
        break;
    case kHex16:
        s.Format("0x%04X", (unsigned)cfb::GetLE16(p));
        break;
    case kCount:
        s.Format("%lu", (unsigned long)cfb::GetLE32(p));
        break;
    case kSector:
        // A value that MarkName names is shown by name. An unnamed value above 0xFFFFFFFA is shown
        // in hex, and anything else in decimal, so 109 gives "109".
        if (const char* pszMark = cfb::MarkName(cfb::GetLE32(p)))
            s = pszMark;
        else if (cfb::GetLE32(p) > 0xFFFFFFFAu)   // reserved values
            s.Format("0x%08lX", (unsigned long)cfb::GetLE32(p));
        else
            s.Format("%lu", (unsigned long)cfb::GetLE32(p));
        break;
    }
    return s;
}

void ExplainField(const unsigned char* pBefore, const unsigned char* pAfter, int nOffset, int nSize,
                  const CString& name, FieldKind kind, CStringList& lines)
{
    if (memcmp(pBefore + nOffset, pAfter + nOffset, (size_t)nSize) == 0)
        return;
    lines.AddTail(name + ": " + FormatValue(pBefore + nOffset, nSize, kind) + " -> "
                  + FormatValue(pAfter + nOffset, nSize, kind));
}

}  // namespace

void ExplainHeaderChanges(const unsigned char* pBefore, const unsigned char* pAfter, CStringList& lines)
{
    for (const HeaderField& f : kFields)
        ExplainField(pBefore, pAfter, f.nOffset, f.nSize, f.pszName, f.kind, lines);
    // A run of DIFAT entries changed alike (a wiped header's 108 entries
    // set to FREESECT, say) is one line.
    auto Entry = [](const unsigned char* pHeader, int i) { return pHeader + cfb::OFS_DIFAT + 4 * i; };
    for (int i = 0; i < cfb::HEADER_DIFAT_ENTRIES;) {
        int j = i + 1;
        // j runs on while entry j equals entry i in both copies, so with entries 2 to 107 alike on
        // each side, i = 2 ends with j = 108 and one line "DIFAT[2] to DIFAT[107]".
        while (j < cfb::HEADER_DIFAT_ENTRIES && memcmp(Entry(pBefore, j), Entry(pBefore, i), 4) == 0 &&
               memcmp(Entry(pAfter, j), Entry(pAfter, i), 4) == 0)
            j++;
        CString name;
        if (j - i > 1)
            name.Format("DIFAT[%d] to DIFAT[%d]", i, j - 1);
        else
            name.Format("DIFAT[%d]", i);
        // Only entry i is compared, and it stands for the whole run because every entry in the run
        // matches it on both sides; an unchanged run adds nothing.
        ExplainField(pBefore, pAfter, cfb::OFS_DIFAT + 4 * i, 4, name, kSector, lines);
        i = j;
    }
}
