#include "FatAssembler.h"

#include <algorithm>
#include <set>

using namespace cfb;

namespace {

// The search for the ordinals no evidence settles: at most this many
// ordinals from this many sectors, and at most this share of the work
// budget (assemblies judged times the sectors each judgement walks) for
// all the searches of one Assemble, so that one search leaves work for
// the rest: it searches once for each generation of the FAT it tries.
const size_t kSearchedOrdinals = 8;
const size_t kSearchPool = 16;
const size_t kSearchWork = 32u << 20;
const size_t kAssembliesKept = 3;
// Rounds of letting go of chosen sectors the FAT does not mark: each can
// unsettle an ordinal another round then settles.
const int kDropRounds = 3;
// The generations of the FAT tried apart, at most: each costs a whole
// assembly, and a crafted file can hold as many as its FAT has sectors.
// Up to this many (a FAT of 4 MiB of file) every one is tried; beyond it,
// those whose sectors bring the most marks, where the marks of an earlier
// save come from.
const size_t kMaxGenerations = 64;

}  // namespace

// ---------------------------------------------------------------------------

CFatAssembler::CFatAssembler(CByteSource& source, const Evidence& ev, const unsigned char* pDamaged,
                             CWorkBudget& budget)
    : m_source(source), m_ev(ev), m_pDamaged(pDamaged), m_budget(budget), m_fatLooking(ev.nSectors, false),
      m_byPlace(FAT_ENTRIES_PER_SECTOR)
{
    for (size_t c = 0; c < ev.fat.size(); c++)
        m_bySector[ev.fat[c].nSector] = c;
    for (const FatCandidate& c : ev.fat)
        m_fatLooking[c.nSector] = true;
    for (uint32_t s : ev.blank)
        m_fatLooking[s] = true;
    for (uint32_t s = 0; s < ev.nSectors; s++)
        if (m_fatLooking[s])
            m_byPlace[s % FAT_ENTRIES_PER_SECTOR].push_back(s);
    for (const FatCandidate& c : ev.fat)
        m_markedOrdinal.push_back(MarkedOrdinal(c));
}

// The ordinals k for which every sector a FAT sector with these marks
// marks, 128 k + j, looks like a FAT sector. Only the ranges where the
// mark whose place holds the fewest FAT-looking sectors falls on one are
// tried; candidates with the same marks (copies of one FAT sector) share
// the answer.
const std::vector<int>& CFatAssembler::FittingOrdinals(const FatEntries& entries)
{
    std::vector<int> marked;
    for (int j = 0; j < FAT_ENTRIES_PER_SECTOR; j++)
        if (entries[(size_t)j] == FATSECT)
            marked.push_back(j);
    auto known = m_fitsByMarks.find(marked);
    if (known != m_fitsByMarks.end())
        return known->second;
    std::vector<int> fits;
    const uint32_t nNeeded = (uint32_t)CeilDiv(m_ev.nSectors, FAT_ENTRIES_PER_SECTOR);
    const int nFewest = *std::min_element(marked.begin(), marked.end(), [this](int a, int b) {
        return m_byPlace[(size_t)a].size() < m_byPlace[(size_t)b].size();
    });
    for (uint32_t s : m_byPlace[(size_t)nFewest]) {
        const uint64_t base = (uint64_t)(s / FAT_ENTRIES_PER_SECTOR) * FAT_ENTRIES_PER_SECTOR;
        if (s / FAT_ENTRIES_PER_SECTOR >= nNeeded)
            break;
        if (std::all_of(marked.begin(), marked.end(),
                        [&](int j) { return base + (uint64_t)j < m_ev.nSectors && IsFatLooking((uint32_t)(base + j)); }))
            fits.push_back((int)(s / FAT_ENTRIES_PER_SECTOR));
    }
    return m_fitsByMarks.emplace(marked, fits).first->second;
}

// The ordinal a FAT sector must have for the sectors it marks FATSECT to
// be FAT sectors: they lie in the range it describes, 128 k to 128 k + 127.
// When more than one fits (a single mark in sector 0 fits every range that
// starts with a FAT-looking sector), its contiguous chains choose. -1 when
// it marks none, or nothing settles it.
int CFatAssembler::MarkedOrdinal(const FatCandidate& c)
{
    if (std::find(c.entries.begin(), c.entries.end(), FATSECT) == c.entries.end())
        return -1;
    const std::vector<int>& fits = FittingOrdinals(c.entries);
    if (fits.size() == 1)
        return fits.front();
    if (c.nVotes > 0 && std::find(fits.begin(), fits.end(), c.nVotedOrdinal) != fits.end())
        return c.nVotedOrdinal;
    return -1;
}

bool CFatAssembler::EntriesAt(uint32_t nSector, FatEntries& entries)
{
    if (EvidenceEntries(m_ev, nSector, entries))
        return true;
    if (nSector >= m_ev.nSectors || !m_budget.SpendReads(1))
        return false;
    unsigned char sector[SECTOR_SIZE];
    ReadSectorAt(m_source, nSector, sector);
    if (!IsFatCandidate(sector, m_ev.nSectors))
        return false;
    entries = EntriesOf(sector);
    return true;
}

void CFatAssembler::FatOf(const std::vector<uint32_t>& fatSectors, std::vector<uint32_t>& fat)
{
    fat.assign(fatSectors.size() * FAT_ENTRIES_PER_SECTOR, FREESECT);
    m_budget.Spend(fat.size());
    for (size_t k = 0; k < fatSectors.size(); k++) {
        FatEntries e;
        if (fatSectors[k] != FREESECT && EntriesAt(fatSectors[k], e))
            std::copy(e.begin(), e.end(), fat.begin() + (long)(k * FAT_ENTRIES_PER_SECTOR));
    }
}

bool CFatAssembler::SameFat(const Assembly& a, const Assembly& b)
{
    if (a.fatSectors.size() != b.fatSectors.size())
        return false;
    m_budget.Spend(a.fatSectors.size() * FAT_ENTRIES_PER_SECTOR);
    for (size_t k = 0; k < a.fatSectors.size(); k++) {
        if (a.fatSectors[k] == b.fatSectors[k])
            continue;
        FatEntries ea, eb;
        const bool bA = EntriesAt(a.fatSectors[k], ea), bB = EntriesAt(b.fatSectors[k], eb);
        if (bA != bB || (bA && ea != eb))
            return false;
    }
    return true;
}

int CFatAssembler::Prefer(Preference pref, const std::vector<size_t>& pool) const
{
    if (pool.empty())
        return -1;
    if (pref == Preference::Header) {
        for (size_t c : pool)
            for (int k = 0; k < HEADER_DIFAT_ENTRIES; k++)
                if (GetLE32(m_pDamaged + OFS_DIFAT + 4 * k) == m_ev.fat[c].nSector)
                    return (int)c;
    }
    // Candidates are in file order.
    return (int)(pref == Preference::Oldest ? pool.front() : pool.back());
}

size_t CFatAssembler::Violations(const std::vector<uint32_t>& fatSectors, bool bMarked)
{
    const size_t nDescribed = std::min<size_t>(fatSectors.size() * FAT_ENTRIES_PER_SECTOR, m_ev.nSectors);
    std::vector<uint32_t> fat;
    FatOf(fatSectors, fat);
    m_budget.Spend(nDescribed);
    size_t nBad = 0;
    std::vector<unsigned char> named(m_ev.nSectors, 0);
    for (size_t s = 0; s < nDescribed; s++) {
        const uint32_t v = fat[s];
        if (v >= m_ev.nSectors)
            continue;
        nBad += v < nDescribed && fat[v] == FREESECT;   // a free sector in a chain
        nBad += named[v]++ > 0;                          // a sector with two predecessors
    }
    // Each FAT sector says of itself what the FAT says of its own sectors.
    std::vector<uint32_t> mine(fatSectors);
    std::sort(mine.begin(), mine.end());
    for (uint32_t p : fatSectors)
        if (p < nDescribed)
            nBad += bMarked ? fat[p] != FATSECT : (fat[p] != FATSECT && fat[p] != FREESECT);
    if (bMarked)
        for (size_t s = 0; s < nDescribed; s++)
            nBad += fat[s] == FATSECT && !std::binary_search(mine.begin(), mine.end(), (uint32_t)s);
    return nBad;
}

void CFatAssembler::KeepMostMarking(std::vector<size_t>& choices, size_t nKept) const
{
    if (choices.size() <= nKept)
        return;
    std::vector<std::pair<size_t, size_t>> byMarks;   // marks, position in choices
    for (size_t i = 0; i < choices.size(); i++) {
        const FatEntries& entries = m_ev.fat[choices[i]].entries;
        byMarks.push_back({(size_t)std::count(entries.begin(), entries.end(), FATSECT), i});
    }
    std::stable_sort(byMarks.begin(), byMarks.end(),
                     [](const std::pair<size_t, size_t>& a, const std::pair<size_t, size_t>& b) { return a.first > b.first; });
    std::vector<bool> kept(choices.size(), false);
    for (size_t i = 0; i < nKept; i++)
        kept[byMarks[i].second] = true;
    // Tried in the order they came, as when every one is tried.
    std::vector<size_t> left;
    for (size_t i = 0; i < choices.size(); i++)
        if (kept[i])
            left.push_back(choices[i]);
    choices.swap(left);
}

std::vector<Assembly> CFatAssembler::Assemble(Preference pref, std::string& strWhyNot)
{
    if (m_ev.fat.empty()) {
        strWhyNot = "no sector looks like a FAT sector";
        return std::vector<Assembly>();
    }
    m_nSearchWorkLeft = kSearchWork;
    if (m_budget.Spent())
        return std::vector<Assembly>();
    std::vector<size_t> markedChoices;
    size_t nMarks = 0;
    std::vector<Assembly> found = AssembleWithout(pref, std::set<size_t>(), strWhyNot, markedChoices, nMarks);
    // More marked sectors than the file needs: FATs of two saves mixed (a
    // stale FAT marks where it lay). Each generation gets its chance,
    // without one of the sectors that brought its marks in.
    if (nMarks > CeilDiv(m_ev.nSectors, FAT_ENTRIES_PER_SECTOR)) {
        KeepMostMarking(markedChoices, kMaxGenerations);
        for (size_t c : markedChoices) {
            if (m_budget.Spent())
                break;
            std::vector<size_t> unused;
            size_t nUnused = 0;
            std::string why;
            for (Assembly& a : AssembleWithout(pref, std::set<size_t>{c}, why, unused, nUnused)) {
                if (std::none_of(found.begin(), found.end(),
                                 [&a](const Assembly& f) { return f.fatSectors == a.fatSectors; }))
                    found.push_back(a);
            }
        }
    }
    return found;
}

std::vector<Assembly> CFatAssembler::AssembleWithout(Preference pref, const std::set<size_t>& excluded,
                                                     std::string& strWhyNot, std::vector<size_t>& markedChoices,
                                                     size_t& nMarks)
{
    const uint32_t nNeeded = (uint32_t)CeilDiv(m_ev.nSectors, FAT_ENTRIES_PER_SECTOR);
    Choices choices = ChooseByMarksAndVotes(pref, excluded, nNeeded);
    const std::vector<uint32_t> marks = DropChoicesTheFatDoesNotMark(choices);
    const bool bMarked = !marks.empty();

    std::vector<uint32_t> fatSectors(nNeeded, FREESECT);
    for (uint32_t k = 0; k < nNeeded; k++) {
        if (choices.chosen[k] >= 0)
            fatSectors[k] = m_ev.fat[(size_t)choices.chosen[k]].nSector;
        if (choices.byMark[k])
            markedChoices.push_back((size_t)choices.chosen[k]);
    }
    nMarks = marks.size();
    const size_t nFat = std::max<size_t>(nNeeded, marks.size());
    fatSectors.resize(nFat, FREESECT);

    // The ordinals left, up to the 109th: those past it come from the
    // DIFAT sectors.
    std::vector<size_t> missing;
    for (size_t k = 0; k < std::min<size_t>(nFat, HEADER_DIFAT_ENTRIES); k++)
        if (fatSectors[k] == FREESECT)
            missing.push_back(k);
    const std::vector<uint32_t> pool = PoolForMissingOrdinals(fatSectors, missing.size(), marks);
    if (pool.size() < missing.size()) {
        strWhyNot = "FAT sector " + std::to_string(missing[pool.size()]) + " of " + std::to_string(nFat) +
                    " is not to be found";
        return std::vector<Assembly>();
    }
    return PlaceLeftSectors(fatSectors, missing, pool, bMarked, pref, strWhyNot);
}

// What each candidate shows of its ordinal: where its marks fall, else
// strong contiguous chains. The ordinals whose marks fall where they must
// are settled first, then those with strong chains.
CFatAssembler::Choices CFatAssembler::ChooseByMarksAndVotes(Preference pref, const std::set<size_t>& excluded,
                                                            uint32_t nNeeded)
{
    std::vector<std::vector<size_t>> byOrdinal(nNeeded);
    std::vector<std::vector<size_t>> byMarks(nNeeded);
    m_budget.Spend(m_ev.fat.size() + nNeeded);
    for (size_t c = 0; c < m_ev.fat.size(); c++) {
        const FatCandidate& fc = m_ev.fat[c];
        if (excluded.count(c))
            continue;
        if (m_markedOrdinal[c] >= 0)
            byMarks[(size_t)m_markedOrdinal[c]].push_back(c);
        else if (fc.nVotes >= STRONG_ORDINAL_VOTES && fc.nVotedOrdinal >= 0 && (uint32_t)fc.nVotedOrdinal < nNeeded)
            byOrdinal[(size_t)fc.nVotedOrdinal].push_back(c);
    }
    Choices choices;
    choices.chosen.assign(nNeeded, -1);
    choices.byMark.assign(nNeeded, false);
    for (uint32_t k = 0; k < nNeeded; k++) {
        choices.chosen[k] = Prefer(pref, byMarks[k]);
        choices.byMark[k] = choices.chosen[k] >= 0;
        if (choices.chosen[k] < 0)
            choices.chosen[k] = Prefer(pref, byOrdinal[k]);
    }
    return choices;
}

// The sectors the chosen ones mark are the FAT: a sector chosen by its
// chains that the FAT does not mark is no FAT sector (a mini FAT looks like
// ordinal 0; a stale copy lies where the live FAT says free), and is let
// go until the choice holds, for a few rounds. Returns the sectors marked,
// in order (each range is one chosen sector's).
std::vector<uint32_t> CFatAssembler::DropChoicesTheFatDoesNotMark(Choices& choices)
{
    const size_t nNeeded = choices.chosen.size();
    std::vector<int>& chosen = choices.chosen;
    std::vector<uint32_t> marks;
    for (int round = 0; round < kDropRounds; round++) {
        marks.clear();
        m_budget.Spend((uint64_t)nNeeded * FAT_ENTRIES_PER_SECTOR);
        for (uint32_t k = 0; k < nNeeded; k++) {
            if (chosen[k] < 0)
                continue;
            for (int j = 0; j < FAT_ENTRIES_PER_SECTOR; j++)
                if (m_ev.fat[(size_t)chosen[k]].entries[(size_t)j] == FATSECT)
                    marks.push_back(k * FAT_ENTRIES_PER_SECTOR + (uint32_t)j);
        }
        // A chosen sector whose own FAT entry is known (its ordinal chosen)
        // and is no FATSECT is let go; where that entry is not known yet,
        // the sector's chains speak for it.
        bool bDropped = false;
        for (uint32_t k = 0; k < nNeeded && !marks.empty(); k++) {
            if (chosen[k] < 0 || choices.byMark[k])
                continue;
            const uint32_t p = m_ev.fat[(size_t)chosen[k]].nSector;
            const int nOwn = chosen[p / FAT_ENTRIES_PER_SECTOR];
            if (nOwn >= 0 && m_ev.fat[(size_t)nOwn].entries[p % FAT_ENTRIES_PER_SECTOR] != FATSECT) {
                chosen[k] = -1;
                bDropped = true;
            }
        }
        if (!bDropped)
            break;
    }
    return marks;
}

// The sectors left for the ordinals left: the marked ones not taken, or in
// a FAT that marks nothing every FAT-looking sector not taken (the blank
// ones only as far as the search may use them).
std::vector<uint32_t> CFatAssembler::PoolForMissingOrdinals(const std::vector<uint32_t>& fatSectors,
                                                            size_t nMissing, const std::vector<uint32_t>& marks)
{
    std::vector<uint32_t> taken(fatSectors);
    std::sort(taken.begin(), taken.end());
    auto Taken = [&taken](uint32_t s) { return std::binary_search(taken.begin(), taken.end(), s); };
    std::vector<uint32_t> pool;
    if (!marks.empty()) {
        for (uint32_t s : marks)
            if (!Taken(s) && IsFatLooking(s))
                pool.push_back(s);
        return pool;
    }
    for (const FatCandidate& c : m_ev.fat)
        if (!Taken(c.nSector))
            pool.push_back(c.nSector);
    for (uint32_t s : m_ev.blank) {
        if (pool.size() >= kSearchPool + nMissing)
            break;
        pool.push_back(s);
    }
    std::sort(pool.begin(), pool.end());
    return pool;
}

std::vector<Assembly> CFatAssembler::PlaceLeftSectors(const std::vector<uint32_t>& fatSectors,
                                                      const std::vector<size_t>& missing,
                                                      const std::vector<uint32_t>& pool, bool bMarked,
                                                      Preference pref, std::string& strWhyNot)
{
    const size_t nFat = fatSectors.size();
    // Few enough to try every way, and work left to judge them: the
    // assemblies whose chains hold best. Otherwise the sectors left in file
    // order, as writers allocate them (the first way the search would try).
    std::vector<std::vector<uint32_t>> ways;
    const size_t nWork = (size_t)m_ev.nSectors + nFat * FAT_ENTRIES_PER_SECTOR;
    OrdinalSearch search = {missing, pool, bMarked, fatSectors, std::vector<bool>(pool.size(), false), nWork,
                            m_nSearchWorkLeft / std::max<size_t>(1, nWork), 0, {}};
    const bool bSearched =
        !missing.empty() && missing.size() <= kSearchedOrdinals && pool.size() <= kSearchPool && search.nMaxJudged > 0;
    if (bSearched) {
        SearchMissingOrdinals(search, 0);
        m_nSearchWorkLeft -= search.nJudged * search.nWork;
        // Only the assemblies that hold as well as the best.
        for (const auto& b : search.best)
            if (b.first == search.best.front().first)
                ways.push_back(b.second);
    } else {
        std::vector<uint32_t> way = fatSectors;
        for (size_t i = 0; i < missing.size(); i++)
            way[missing[i]] = pool[i];
        ways.push_back(way);
    }
    return CompleteEach(ways, bMarked, bSearched, pref, strWhyNot);
}

// Every way to put the pool's sectors at the missing ordinals from the
// m-th on, each judged by how badly its chains hold; the best few kept.
void CFatAssembler::SearchMissingOrdinals(OrdinalSearch& search, size_t m)
{
    if (search.nJudged >= search.nMaxJudged || m_budget.Spent())
        return;
    if (m == search.missing.size()) {
        search.nJudged++;
        search.best.push_back({Violations(search.trial, search.bMarked), search.trial});
        std::stable_sort(search.best.begin(), search.best.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        if (search.best.size() > kAssembliesKept)
            search.best.pop_back();
        return;
    }
    for (size_t i = 0; i < search.pool.size(); i++) {
        if (search.used[i])
            continue;
        search.used[i] = true;
        search.trial[search.missing[m]] = search.pool[i];
        SearchMissingOrdinals(search, m + 1);
        search.used[i] = false;
    }
    search.trial[search.missing[m]] = FREESECT;
}

// The assemblies of each way, completed (their DIFAT, their sectors
// checked); strWhyNot says why the last that failed did.
std::vector<Assembly> CFatAssembler::CompleteEach(const std::vector<std::vector<uint32_t>>& ways, bool bMarked,
                                                  bool bSearched, Preference pref, std::string& strWhyNot)
{
    std::vector<Assembly> found;
    for (const std::vector<uint32_t>& way : ways) {
        Assembly a;
        a.fatSectors = way;
        a.bMarked = bMarked;
        a.bSearched = bSearched;
        a.pref = pref;
        std::string why;
        if (Complete(a, why))
            found.push_back(a);
        else
            strWhyNot = why;
    }
    return found;
}

std::vector<Assembly> CFatAssembler::AssembleByOwnMarks(std::string& strWhyNot)
{
    std::vector<Assembly> found;
    std::set<std::vector<uint32_t>> seen;   // each FAT's sectors, in order
    size_t nStarts = 0;
    // One search's work for all the FATs found, as for one Assemble.
    m_nSearchWorkLeft = kSearchWork;
    for (size_t c = 0; c < m_ev.fat.size() && nStarts < kMaxGenerations && !m_budget.Spent(); c++) {
        if (m_markedOrdinal[c] < 0)
            continue;
        nStarts++;
        // Follow the marks: every sector taken is marked by a sector taken.
        std::set<uint32_t> pages, marked;
        std::map<uint32_t, size_t> ordinalOf;   // sectors whose marks settle their ordinal
        std::vector<uint32_t> todo = {m_ev.fat[c].nSector};
        bool bHolds = true;
        while (!todo.empty() && bHolds) {
            const uint32_t p = todo.back();
            todo.pop_back();
            if (!pages.insert(p).second)
                continue;
            // The follow takes no more sectors than the file needs: a FAT
            // larger than that opens only with the header that lists it.
            if ((uint64_t)(pages.size() - 1) * FAT_ENTRIES_PER_SECTOR >= m_ev.nSectors) {
                bHolds = false;
                break;
            }
            auto it = m_bySector.find(p);
            if (it == m_bySector.end())
                continue;   // a blank sector marks nothing
            const FatEntries& entries = m_ev.fat[it->second].entries;
            if (std::find(entries.begin(), entries.end(), FATSECT) == entries.end())
                continue;
            const int k = m_markedOrdinal[it->second];
            if (k < 0) {
                bHolds = false;   // marks that settle no ordinal
                break;
            }
            ordinalOf[p] = (size_t)k;
            m_budget.Spend(FAT_ENTRIES_PER_SECTOR);
            for (int j = 0; j < FAT_ENTRIES_PER_SECTOR && bHolds; j++) {
                if (entries[(size_t)j] != FATSECT)
                    continue;
                const uint32_t s = (uint32_t)k * FAT_ENTRIES_PER_SECTOR + (uint32_t)j;
                bHolds = IsFatLooking(s);
                marked.insert(s);
                todo.push_back(s);
            }
        }
        if (!bHolds || marked != pages || !seen.insert(std::vector<uint32_t>(pages.begin(), pages.end())).second)
            continue;

        // Each sector at the ordinal its marks give, else the one its strong
        // chains show, else where the search finds the chains hold best.
        const size_t nFat = pages.size();
        std::vector<uint32_t> fatSectors(nFat, FREESECT);
        for (const auto& placed : ordinalOf) {
            if (placed.second >= nFat || fatSectors[placed.second] != FREESECT) {
                bHolds = false;
                break;
            }
            fatSectors[placed.second] = placed.first;
        }
        if (!bHolds)
            continue;
        std::vector<uint32_t> pool;
        for (uint32_t p : pages) {
            if (ordinalOf.count(p))
                continue;
            auto it = m_bySector.find(p);
            const FatCandidate* pc = it == m_bySector.end() ? nullptr : &m_ev.fat[it->second];
            if (pc && pc->nVotes >= STRONG_ORDINAL_VOTES && (size_t)pc->nVotedOrdinal < nFat &&
                fatSectors[(size_t)pc->nVotedOrdinal] == FREESECT)
                fatSectors[(size_t)pc->nVotedOrdinal] = p;
            else
                pool.push_back(p);
        }
        std::vector<size_t> missing;
        for (size_t k = 0; k < nFat; k++)
            if (fatSectors[k] == FREESECT)
                missing.push_back(k);
        if (missing.size() != pool.size())
            continue;
        std::string why;
        for (Assembly& a : PlaceLeftSectors(fatSectors, missing, pool, true, Preference::Newest, why))
            found.push_back(a);
        if (!why.empty())
            strWhyNot = why;
    }
    return found;
}

bool CFatAssembler::Complete(Assembly& a, std::string& strWhyNot)
{
    const size_t nFat = a.fatSectors.size();
    if (nFat > (size_t)HEADER_DIFAT_ENTRIES && !FindDifatChain(a, strWhyNot))
        return false;
    for (size_t k = 0; k < nFat; k++) {
        FatEntries e;
        if (a.fatSectors[k] >= m_ev.nSectors || !EntriesAt(a.fatSectors[k], e)) {
            strWhyNot = "sector " + std::to_string(a.fatSectors[k]) + ", taken for FAT sector " + std::to_string(k) +
                        ", does not look like one";
            return false;
        }
    }
    return true;
}

// The DIFAT sectors list the FAT sectors from ordinal 109 on, and a reader
// takes them from there: the chain that lists the assembly's sectors, or
// most of them, is the DIFAT, and its listing decides those ordinals.
bool CFatAssembler::FindDifatChain(Assembly& a, std::string& strWhyNot)
{
    const size_t nFat = a.fatSectors.size();
    const size_t nDifat = (size_t)CeilDiv(nFat - HEADER_DIFAT_ENTRIES, DIFAT_ENTRIES_PER_SECTOR);
    // A FAT-looking sector's entries are held already (every DIFAT
    // candidate is one); others are read.
    auto Listing = [this](uint32_t s) {
        auto it = m_bySector.find(s);
        if (it != m_bySector.end())
            return m_ev.fat[it->second].entries;
        unsigned char sector[SECTOR_SIZE];
        m_budget.SpendReads(1);
        ReadSectorAt(m_source, s, sector);
        return EntriesOf(sector);
    };
    // The first DIFAT sector: the candidate listing the most of the
    // assembly's sectors 109 to 235 in their places, else the most sectors
    // that look like FAT sectors.
    uint32_t nFirst = FREESECT;
    size_t nBest = 0;
    for (uint32_t d : m_ev.difats) {
        if (!m_budget.Spend(FAT_ENTRIES_PER_SECTOR))
            break;
        const FatEntries e = Listing(d);
        size_t nScore = 0;
        for (size_t j = 0; j < (size_t)DIFAT_ENTRIES_PER_SECTOR && HEADER_DIFAT_ENTRIES + j < nFat; j++)
            nScore += e[j] == a.fatSectors[HEADER_DIFAT_ENTRIES + j] ? 2 : (e[j] != FREESECT && IsFatLooking(e[j]));
        if (nScore > nBest) {
            nBest = nScore;
            nFirst = d;
        }
    }
    if (nFirst == FREESECT) {
        strWhyNot = "the FAT needs " + std::to_string(nFat) + " sectors, but no DIFAT sector lists those past the 109th";
        return false;
    }
    // Follow it; its listing stands for ordinals 109 and up.
    uint32_t d = nFirst;
    size_t k = HEADER_DIFAT_ENTRIES;
    for (size_t i = 0; i < nDifat; i++) {
        if (d >= m_ev.nSectors || std::find(a.difatSectors.begin(), a.difatSectors.end(), d) != a.difatSectors.end()) {
            strWhyNot = "the DIFAT chain from sector " + std::to_string(nFirst) + " breaks off";
            return false;
        }
        a.difatSectors.push_back(d);
        const FatEntries e = Listing(d);
        for (int j = 0; j < DIFAT_ENTRIES_PER_SECTOR && k < nFat; j++, k++)
            a.fatSectors[k] = e[(size_t)j];
        d = e[DIFAT_ENTRIES_PER_SECTOR];
    }
    return true;
}
