// The structural rebuild's first half: the evidence of one pass over the
// sectors, and the FATs that can be assembled from it.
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

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

typedef std::array<uint32_t, cfb::FAT_ENTRIES_PER_SECTOR> FatEntries;

FatEntries EntriesOf(const unsigned char* pSector);

struct FatCandidate {
    uint32_t nSector;
    int nVotedOrdinal;   // by its contiguous chains; -1 when none
    int nVotes;
    FatEntries entries;
};

// A sector that starts with a root entry: the first of a directory, the
// live one's or an earlier save's.
struct RootSector {
    uint32_t nSector;
    uint64_t nModified;   // the root's modification time (FILETIME), 0 when none
    bool bHasChild;       // a root with no child holds no document
};

struct Evidence {
    uint32_t nSectors = 0;
    std::vector<FatCandidate> fat;     // in file order, blank ones left out
    std::vector<uint32_t> blank;       // the first blank FAT-looking sectors
    std::vector<RootSector> roots;     // sectors that start with a root entry
    std::vector<uint32_t> difats;      // DIFAT-looking sectors
    std::string strTooMany;            // a limit was passed
};

// One pass over sectors 0 to nSectors - 1 (ev.nSectors set by the caller).
void GatherEvidence(CByteSource& source, Evidence& ev);

// Which of several copies of a FAT sector to take first.
enum class Preference { Newest, Oldest, Header };

struct Assembly {
    std::vector<uint32_t> fatSectors;     // by ordinal
    std::vector<uint32_t> difatSectors;   // in chain order
    std::vector<uint32_t> fat;            // the entries, 128 per FAT sector
    bool bMarked = false;                 // the FAT marks its own sectors
    bool bSearched = false;               // ordinals were settled by how the chains hold
    Preference pref = Preference::Newest;
};

class CFatAssembler {
public:
    CFatAssembler(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged);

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
    int MarkedOrdinal(const FatCandidate& c) const;
    bool IsFatLooking(uint32_t nSector) const;
    // The entries of a FAT sector: a candidate's, or read now.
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
    std::map<uint32_t, size_t> m_bySector;
    std::vector<int> m_markedOrdinal;     // per candidate: where its marks fall; -1 none
    std::map<uint32_t, FatEntries> m_read;   // FAT sectors read beyond the candidates
    size_t m_nSearchWorkLeft = 0;            // the search's work left in this Assemble
};
