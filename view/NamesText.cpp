#include "NamesText.h"

#include <cstring>

// How malformed texts are read. The dialog's edit can hold whatever the
// user typed, so the split reads it the way the dialog itself reads its
// edit, and keeps only names it can trust:
//  - A text without any quote is one name, taken whole (blanks included).
//  - In a text with quotes, a name is what lies between an opening quote
//    and the next quote. Text outside quotes (blanks between the names,
//    stray characters) is skipped.
//  - An opening quote that is never closed takes the rest of the text as
//    the last name.
//  - Empty names ("") are dropped: folder plus backslash names no file.
//  - A text with no zero byte inside the buffer was cut short, so the name
//    it ends in may be cut too: that last name is dropped (an unclosed
//    final name, or an unquoted text). Names closed by their quote before
//    the cut are kept.
//  - An empty text (or a buffer of size 0) gives no names.
// Quotes are found byte by byte: in the double-byte code pages no trail
// byte has the value of '"', so this is safe for multi-byte names.
bool SplitNamesText(char* pszNames, size_t nBufferSize)
{
    if (pszNames == nullptr || nBufferSize == 0)
        return false;

    const size_t nLength = strnlen(pszNames, nBufferSize);
    const bool bTerminated = nLength < nBufferSize;

    if (memchr(pszNames, '"', nLength) == nullptr) {
        if (nLength == 0 || !bTerminated) {
            pszNames[0] = '\0';
            return false;
        }
        // The name's own zero is at nLength; the list's final zero follows
        // when it fits, otherwise the buffer's end closes the list.
        if (nLength + 1 < nBufferSize)
            pszNames[nLength + 1] = '\0';
        return true;
    }

    // Names are moved towards the front: every name gives up at least its
    // opening quote for the zero byte that ends it, so the write index never
    // passes the read index and stays below the text's end.
    size_t nRead = 0, nWrite = 0;
    bool bAny = false;
    while (nRead < nLength) {
        if (pszNames[nRead] != '"') {
            ++nRead;
            continue;
        }
        const size_t nStart = nRead + 1;
        size_t nEnd = nStart;
        while (nEnd < nLength && pszNames[nEnd] != '"')
            ++nEnd;
        const bool bClosed = nEnd < nLength;
        const size_t nNameLength = nEnd - nStart;
        if (nNameLength > 0 && (bClosed || bTerminated)) {
            memmove(pszNames + nWrite, pszNames + nStart, nNameLength);
            nWrite += nNameLength;
            pszNames[nWrite++] = '\0';
            bAny = true;
        }
        nRead = bClosed ? nEnd + 1 : nLength;
    }
    // nWrite <= the index of the last quote read, or <= nLength for an
    // unclosed last name of a terminated text: always inside the buffer.
    pszNames[nWrite] = '\0';
    return bAny;
}

size_t NextSplitName(const char* pszNames, size_t nBufferSize, size_t& nOffset)
{
    if (pszNames == nullptr || nOffset >= nBufferSize) {
        nOffset = nBufferSize;
        return 0;
    }
    const size_t nName = strnlen(pszNames + nOffset, nBufferSize - nOffset);
    size_t nNext = nOffset + nName + 1;
    if (nNext >= nBufferSize || pszNames[nNext] == '\0')
        nNext = nBufferSize;
    nOffset = nNext;
    return nName;
}
