#include "BadFiles.h"

#include <algorithm>
#include <cstring>

using namespace cfb;

namespace {

// A sector number or special value of the kind that decides the branches.
uint32_t InterestingValue(CRandom& r, uint32_t n)
{
    const uint32_t kValues[] = {0, 1, 2, 5, 34, 127, 128, 129, 255, 256, 511, 512,
                                FREESECT, ENDOFCHAIN, FATSECT, DIFSECT, 0x7FFFFFFFu, 0x80000000u};
    switch (r.Below(4)) {
    case 0: return kValues[r.Below(sizeof kValues / sizeof kValues[0])];
    case 1: return n + r.Below(3) - 1;   // n - 1, n, n + 1
    case 2: return r.Below(n + 2);
    default: return r.Next();
    }
}

}  // namespace

void FillSector(unsigned char* p, CRandom& r, uint32_t n)
{
    switch (r.Below(7)) {
    case 0:   // random
        for (int i = 0; i < 512; i++)
            p[i] = (unsigned char)r.Next();
        break;
    case 1: memset(p, 0xFF, 512); break;
    case 2: memset(p, 0, 512); break;
    case 3: {   // a FAT chain from a random start, the rest FREESECT or special
        uint32_t v = r.Chance(50) ? r.Below(n + 2) : r.Next();
        uint32_t len = r.Below(129);
        for (uint32_t i = 0; i < 128; i++)
            SetLE32(p + 4 * i, i < len ? v + i + 1 : (i == len ? ENDOFCHAIN : FREESECT));
        break;
    }
    case 4: {   // a sparse FAT: few small entries
        for (uint32_t i = 0; i < 128; i++)
            SetLE32(p + 4 * i, r.Chance(20) ? r.Below(600) : FREESECT);
        break;
    }
    case 5: {   // a directory sector, root first
        Sector s = RootDirectorySector();
        memcpy(p, s.data(), 512);
        break;
    }
    default: {  // text
        Sector s = TextSector((int)r.Below(100));
        memcpy(p, s.data(), 512);
        break;
    }
    }
    // A few mutations.
    for (uint32_t k = r.Below(6); k > 0; k--)
        p[r.Below(512)] = (unsigned char)r.Next();
}

void FillHeader(Bytes& h, CRandom& r, uint32_t n)
{
    if (r.Chance(20)) {
        for (unsigned char& c : h)
            c = (unsigned char)r.Next();
        return;
    }
    for (int ofs = 0x2C; ofs < 0x4C; ofs += 4)
        SetLe32(h, ofs, InterestingValue(r, n));
    // DIFAT: a run of values, then FREESECT from a random entry (or never).
    int nFree = (int)r.Below(112);
    for (int j = 0; j < 109; j++)
        SetDifatEntry(h, j, j >= nFree ? FREESECT : InterestingValue(r, n));
    for (uint32_t k = r.Below(4); k > 0; k--)
        h[r.Below(512)] = (unsigned char)r.Next();
}

Bytes BadFile(CRandom& r, size_t size)
{
    uint32_t n = (uint32_t)(size / 512);
    Bytes b(((size + 511) / 512 + 1) * 512);
    for (size_t off = 512; off < b.size(); off += 512)
        FillSector(&b[off], r, n);
    Bytes h(512);
    FillHeader(h, r, n);
    std::copy(h.begin(), h.end(), b.begin());
    b.resize(size);
    return b;
}

