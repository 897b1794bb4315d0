/*
 * Lists the header fields that differ between two header copies as "name: before -> after" lines.
 * FormatValue renders a field's bytes by its kind, and ExplainField compares one field in both
 * copies and adds a line only when they differ. ExplainHeaderChanges goes through the fixed field
 * table first, then the DIFAT entries, grouping alike entries into runs.
 */
#include "HeaderFields.h"

#include "CompoundFile.h"

#include <cstring>

namespace {

CString FormatValue(const unsigned char* p, int nSize, cfb::FieldKind kind)
{
    CString s;
    switch (kind) {
    case cfb::FieldKind::Bytes:
        for (int i = 0; i < nSize; ++i) {
            CString b;
            // Only bytes after the first get a leading space, so the bytes read as "D0 CF 11".
            b.Format(i ? " %02X" : "%02X", p[i]);
            s += b;
        }
        break;
    case cfb::FieldKind::Hex16:
        s.Format("0x%04X", (unsigned)cfb::GetLE16(p));
        break;
    case cfb::FieldKind::Count:
        s.Format("%lu", (unsigned long)cfb::GetLE32(p));
        break;
    case cfb::FieldKind::Sector:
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
                  const CString& name, cfb::FieldKind kind, CStringList& lines)
{
    // Identical bytes add no line.
    if (memcmp(pBefore + nOffset, pAfter + nOffset, (size_t)nSize) == 0)
        return;
    lines.AddTail(name + ": " + FormatValue(pBefore + nOffset, nSize, kind) + " -> "
                  + FormatValue(pAfter + nOffset, nSize, kind));
}

}  // namespace

void ExplainHeaderChanges(const unsigned char* pBefore, const unsigned char* pAfter, CStringList& lines)
{
    for (const cfb::HeaderField& f : cfb::kHeaderFields)
        ExplainField(pBefore, pAfter, f.nOffset, f.nSize, f.pszName, f.kind, lines);
    // A run of DIFAT entries changed alike (a wiped header's 108 entries
    // set to FREESECT, say) is one line.
    auto Entry = [](const unsigned char* pHeader, int i) { return pHeader + cfb::OFS_DIFAT + 4 * i; };
    for (int i = 0; i < cfb::HEADER_DIFAT_ENTRIES;) {
        int j = i + 1;
        // A run grows only while both copies repeat entry i's value, so entries alike before but
        // differing after stay separate.
        while (j < cfb::HEADER_DIFAT_ENTRIES && memcmp(Entry(pBefore, j), Entry(pBefore, i), 4) == 0 &&
               memcmp(Entry(pAfter, j), Entry(pAfter, i), 4) == 0)
            j++;
        CString name;
        if (j - i > 1)
            name.Format("DIFAT[%d] to DIFAT[%d]", i, j - 1);
        else
            name.Format("DIFAT[%d]", i);
        // Entry i's bytes stand for the whole run; an unchanged run adds nothing.
        ExplainField(pBefore, pAfter, cfb::OFS_DIFAT + 4 * i, 4, name, cfb::FieldKind::Sector, lines);
        i = j;
    }
}
