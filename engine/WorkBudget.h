// The structural rebuild's one limit on its work. A file may hold as many
// candidates as it has sectors (FAT lookalikes, root entries, directories
// that name the same long chain), and each part of the search is bounded
// by the file; but the parts multiply (FAT assemblies times directories
// times mini FATs). So the whole search spends from one budget set by the
// file's size, in steps: one FAT entry, directory entry or chain link
// looked at, with a sector read on its own costing what its system call
// takes beside them. Once it is spent, the search stops where it is and
// says so; it never gives up one candidate for being large.
#pragma once

#include <cstdint>

class CWorkBudget {
public:
    // A few hundred steps a sector: a few times what reading the file
    // takes, with a fixed part for small files.
    static constexpr uint64_t kStepsPerSector = 256;
    static constexpr uint64_t kFixedSteps = uint64_t(1) << 26;
    // A sector read on its own: a system call and 128 entries.
    static constexpr uint64_t kStepsPerSectorRead = 512;

    explicit CWorkBudget(uint32_t nSectors) : m_nLeft(kFixedSteps + kStepsPerSector * nSectors) {}

    // Spends nSteps; false once the budget is spent, then on every call.
    bool Spend(uint64_t nSteps)
    {
        if (m_bSpent || nSteps > m_nLeft) {
            m_bSpent = true;
            m_nLeft = 0;
            return false;
        }
        m_nLeft -= nSteps;
        return true;
    }
    bool SpendReads(uint64_t nSectors) { return Spend(nSectors * kStepsPerSectorRead); }
    bool Spent() const { return m_bSpent; }

private:
    uint64_t m_nLeft;
    bool m_bSpent = false;
};
