/*
 * Turns a directory entry's name into UTF-8: EntryNameUnits reads its little-endian UTF-16 units
 * up to the first zero, Utf8OfUnits joins surrogate pairs into code points, and AppendUtf8 encodes
 * each in one to four bytes.
 */
#include "EntryNames.h"

#include "CompoundFile.h"

namespace cfb {

void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += (char)c;
    } else if (c < 0x800) {
        out += (char)(0xC0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += (char)(0xE0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    } else {
        out += (char)(0xF0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3F));
        out += (char)(0x80 | ((c >> 6) & 0x3F));
        out += (char)(0x80 | (c & 0x3F));
    }
}


std::u16string EntryNameUnits(const unsigned char* pEntry, uint32_t nNameLength)
{
    // An odd name length loses its last byte: a length of 5 reads 2 units.
    const uint32_t nUnits = nNameLength / 2;
    std::u16string units;
    for (uint32_t i = 0; i < nUnits; i++) {
        const char16_t c = (char16_t)GetLE16(pEntry + 2 * i);
        if (c == 0)
            break;
        units += c;
    }
    return units;
}

std::string Utf8OfUnits(const std::u16string& units)
{
    std::string out;
    const size_t n = units.size();
    for (size_t i = 0; i < n; i++) {
        uint32_t c = units[i];
        // A high surrogate joins only a low one right after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) {
            const uint32_t low = units[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i++;
            }
        }
        // A surrogate left unjoined, high or low, becomes U+FFFD.
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace cfb
