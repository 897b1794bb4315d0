// The structural rebuild's first half: the FATs that can be assembled from
// the evidence of one pass over the sectors (StructureEvidence.h).
//
// Which sector holds each ordinal of the FAT shows three ways, strongest
// first: the sectors a FAT sector marks FATSECT are the FAT's own, and
// they lie in the range it describes (so the ordinal of a sector with
// marks shows in where they fall); contiguous chains name 128 k + i + 1 in
// entry i of ordinal k; and, where neither tells (a FAT in pieces, a FAT
// that marks nothing), the assembly whose chains hold together: no sector
// named twice, none named that its FAT sector calls free. Several
// assemblies may hold; the directory decides between them.
#pragma once

#include "ByteSource.h"
#include "CompoundFile.h"
#include "StructureEvidence.h"
#include "WorkBudget.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Which of several copies of a FAT sector to take first.
enum class Preference { Newest, Oldest, Header };

// A FAT put together: which sector holds each ordinal. Its entries are
// read from the evidence when they are needed (FatOf), so that however
// many assemblies are weighed, none holds a FAT of its own.
struct Assembly {
    std::vector<uint32_t> fatSectors;     // by ordinal
    std::vector<uint32_t> difatSectors;   // in chain order
    bool bMarked = false;                 // the FAT marks its own sectors
    bool bSearched = false;               // ordinals were settled by how the chains hold
    Preference pref = Preference::Newest;
};

class CFatAssembler {
public:
    // Every assembly spends from budget; once it is spent, they find nothing.
    CFatAssembler(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged, CWorkBudget& budget);

    // The assemblies that hold best with this preference among copies,
    // best first (a few at most); none, with the reason, when the FAT
    // cannot be put together.
    std::vector<Assembly> Assemble(Preference pref, std::string& strWhyNot);

    // The FATs that mark themselves whole, one per save whose FAT lies in
    // the file: from a sector whose FATSECT marks settle its ordinal, the
    // sectors it marks, the sectors those mark, and so on, until the marks
    // name exactly the sectors taken. Another save's FAT sectors lie beside
    // them, but no sector of one save's FAT marks them.
    std::vector<Assembly> AssembleByOwnMarks(std::string& strWhyNot);

    // The FAT's entries, 128 per FAT sector, of the sectors by ordinal (an
    // assembly found holds sectors whose entries are known); FREESECT
    // where they are not.
    void FatOf(const std::vector<uint32_t>& fatSectors, std::vector<uint32_t>& fat);
    // Whether two assemblies give the same FAT (the same entries in the
    // same order, from whichever sectors).
    bool SameFat(const Assembly& a, const Assembly& b);

private:
    // The ordinals left (missing) filled from the sectors left (pool): by
    // how the chains hold when few enough to try every way, else in file
    // order; each way completed (its DIFAT, its entries).
    std::vector<Assembly> PlaceLeftSectors(const std::vector<uint32_t>& fatSectors, const std::vector<size_t>& missing,
                                           const std::vector<uint32_t>& pool, bool bMarked, Preference pref,
                                           std::string& strWhyNot);
    // Keeps, of the choices whose marks settled their ordinal, the nKept
    // that hold the most FATSECT marks, in their order.
    void KeepMostMarking(std::vector<size_t>& choices, size_t nKept) const;
    // One assembly's worth, the candidates excluded left out; with the
    // candidates chosen for their marks and how many sectors are marked.
    std::vector<Assembly> AssembleWithout(Preference pref, const std::set<size_t>& excluded, std::string& strWhyNot,
                                          std::vector<size_t>& markedChoices, size_t& nMarks);
    // AssembleWithout's steps.
    struct Choices {
        std::vector<int> chosen;    // the candidate for each ordinal; -1 none
        std::vector<bool> byMark;   // chosen where its marks fall
    };
    Choices ChooseByMarksAndVotes(Preference pref, const std::set<size_t>& excluded, uint32_t nNeeded);
    std::vector<uint32_t> DropChoicesTheFatDoesNotMark(Choices& choices);
    std::vector<uint32_t> PoolForMissingOrdinals(const std::vector<uint32_t>& fatSectors, size_t nMissing,
                                                 const std::vector<uint32_t>& marks);
    // PlaceLeftSectors' search: the pool's sectors tried at the missing
    // ordinals, every way, as far as the work allows.
    struct OrdinalSearch {
        const std::vector<size_t>& missing;
        const std::vector<uint32_t>& pool;
        bool bMarked;
        std::vector<uint32_t> trial;
        std::vector<bool> used;
        size_t nWork = 0;        // the work of one judgement
        size_t nMaxJudged = 0;
        size_t nJudged = 0;
        std::vector<std::pair<size_t, std::vector<uint32_t>>> best;   // violations, sectors
    };
    void SearchMissingOrdinals(OrdinalSearch& search, size_t m);
    std::vector<Assembly> CompleteEach(const std::vector<std::vector<uint32_t>>& ways, bool bMarked, bool bSearched,
                                       Preference pref, std::string& strWhyNot);
    // The ordinals a candidate's FATSECT marks fit, for each pattern of
    // marks: worked out once per pattern.
    const std::vector<int>& FittingOrdinals(const FatEntries& entries);
    int MarkedOrdinal(const FatCandidate& c);
    bool IsFatLooking(uint32_t nSector) const { return nSector < m_fatLooking.size() && m_fatLooking[nSector]; }
    // The entries of a FAT sector: a candidate's, a blank one's, or read now.
    bool EntriesAt(uint32_t nSector, FatEntries& entries);
    // How badly the chains of a complete assembly hold together: sectors
    // named twice, sectors named that are free, FAT sectors not marked as
    // the FAT marks itself.
    size_t Violations(const std::vector<uint32_t>& fatSectors, bool bMarked);
    bool Complete(Assembly& a, std::string& strWhyNot);
    bool FindDifatChain(Assembly& a, std::string& strWhyNot);
    int Prefer(Preference pref, const std::vector<size_t>& pool) const;

    CByteSource& m_source;
    const Evidence& m_ev;
    const unsigned char* m_pDamaged;
    CWorkBudget& m_budget;
    std::map<uint32_t, size_t> m_bySector;
    std::vector<bool> m_fatLooking;          // by sector: a candidate or a blank sector
    // The FAT-looking sectors by their place in a FAT sector's range
    // (sector % 128), in file order: where a mark at that place may fall.
    std::vector<std::vector<uint32_t>> m_byPlace;
    std::map<std::vector<int>, std::vector<int>> m_fitsByMarks;
    std::vector<int> m_markedOrdinal;     // per candidate: where its marks fall; -1 none
    size_t m_nSearchWorkLeft = 0;         // the ordinal search's share left in this Assemble
};
