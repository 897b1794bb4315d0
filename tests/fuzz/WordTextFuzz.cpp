// Fuzz target: the text reader (text/). The input's first two bytes give
// the length of the document stream that follows (as much of the rest as
// there is); what remains is its table stream. Each is copied into a
// buffer of exactly its size, so that ASan sees any read past it. The
// whole input is also scanned as the sectors of a damaged file, and read
// as a compound file.
//
// The text must be UTF-8, hold as many characters as it says, and no more
// than the streams could give: each character comes from at least one
// byte (plus a line between the parts of the document).
#include "DocumentText.h"
#include "FuzzCheck.h"
#include "SectorScanText.h"
#include "WordText.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The code points of a UTF-8 text; -1 when it is not UTF-8.
long CountUtf8(const std::string& s)
{
    long n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = (unsigned char)s[i];
        const size_t nLength = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (nLength == 0 || i + nLength > s.size())
            return -1;
        for (size_t k = 1; k < nLength; k++)
            if (((unsigned char)s[i + k] >> 6) != 2)
                return -1;
        i += nLength;
        n++;
    }
    return n;
}

void CheckText(const CWordText& text, size_t nBytes, const char* pszWhere)
{
    FuzzRequire(CountUtf8(text.strText) == (long)text.nCharacters, "%s: the text is not UTF-8 of %zu characters",
                pszWhere, text.nCharacters);
    // Parts of the document are set apart by a line of their own.
    const size_t kPartLines = 3;
    FuzzRequire(text.nCharacters <= nBytes + kPartLines, "%s: %zu characters from %zu bytes", pszWhere,
                text.nCharacters, nBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t nDoc = data[0] | (size_t)data[1] << 8;
    if (nDoc > size - 2)
        nDoc = size - 2;
    const std::vector<unsigned char> doc(data + 2, data + 2 + nDoc);
    const std::vector<unsigned char> table(data + 2 + nDoc, data + size);
    CWordText text;
    if (ReadWordText(doc.data(), doc.size(), table.empty() ? nullptr : table.data(), table.size(), text))
        CheckText(text, doc.size(), "document stream");
    if (ReadWordText(doc.data(), doc.size(), nullptr, 0, text))
        CheckText(text, doc.size(), "text range");

    const std::vector<unsigned char> file(data, data + size);
    CMemoryByteSource source(file.data(), file.size());
    if (TextFromSectors(source, 0, text))
        CheckText(text, file.size(), "sector scan");
    if (TextOfCompoundFile(source, text))
        CheckText(text, file.size(), "compound file");
    return 0;
}
