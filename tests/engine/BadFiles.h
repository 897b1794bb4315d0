// Seeded bad input for the repair: headers and sectors drawn from the
// families that matter to the classifiers (FAT chains from any start,
// sparse FATs, sectors of 0xFF or zeros, root directory sectors, text,
// random bytes), mutated at random.
#pragma once

#include "EngineTestFiles.h"

#include <cstdint>

// xorshift: the same sequence on every machine for a seed.
class CRandom {
public:
    explicit CRandom(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return (uint32_t)(m_state >> 16);
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }
    bool Chance(int percent) { return Below(100) < (uint32_t)percent; }

private:
    uint64_t m_state;
};


// One sector of a random family, for a file of n sectors.
void FillSector(unsigned char* p, CRandom& r, uint32_t n);
// A header of interesting values, or random bytes, for a file of n sectors.
void FillHeader(Bytes& h, CRandom& r, uint32_t n);
// A file of size bytes: a bad header and bad sectors.
Bytes BadFile(CRandom& r, size_t size);
