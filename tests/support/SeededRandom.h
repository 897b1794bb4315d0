// Seeded randomness for the tests: xorshift, the same sequence on every
// machine for a seed, so every generated file is the same on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// n bytes of the seed's sequence.
inline std::vector<unsigned char> SeededBytes(size_t n, uint64_t seed)
{
    CRandom r(seed);
    std::vector<unsigned char> b(n);
    for (unsigned char& c : b)
        c = (unsigned char)r.Next();
    return b;
}
