// A directory entry's name: its UTF-16 units as the entry holds them, and
// the same as UTF-8 for messages and paths.
#pragma once

#include <cstdint>
#include <string>

namespace cfb {

// The units the name length covers, up to the first zero unit (a name may
// lack its terminating zero).
std::u16string EntryNameUnits(const unsigned char* pEntry, uint32_t nNameLength);

// Appends the code point c to out as UTF-8.
void AppendUtf8(std::string& out, uint32_t c);

// units as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8OfUnits(const std::u16string& units);

// The entry's name as UTF-8.
inline std::string EntryName(const unsigned char* pEntry, uint32_t nNameLength)
{
    return Utf8OfUnits(EntryNameUnits(pEntry, nNameLength));
}

}  // namespace cfb
