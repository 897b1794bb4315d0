#include "SaveHistory.h"

#include <algorithm>
#include <vector>

using namespace cfb;

namespace {

// Sector numbers a damaged header field may hold by chance: a header of
// zeros names sector 0 everywhere, so 0 tells nothing of any save.
bool NamesASector(uint32_t v, uint32_t nSectors)
{
    return v != 0 && v < nSectors;
}

uint32_t DamagedDifat(const unsigned char* pDamaged, int k)
{
    return GetLE32(pDamaged + OFS_DIFAT + 4 * k);
}

uint32_t FatSectorAt(const CompoundLayout& layout, size_t k)
{
    return k < layout.fatSectors.size() ? layout.fatSectors[k] : FREESECT;
}

// What one piece of evidence says of two saves: +1 the first is the later,
// -1 the second, and why.
struct Finding {
    int nSign;
    std::string strWhy;
};

}  // namespace

std::string FileTimeText(uint64_t nFileTime)
{
    const uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    const int64_t nSeconds = (int64_t)(nFileTime / 10000000) - (int64_t)kSecondsFrom1601To1970;
    int64_t nDays = nSeconds >= 0 ? nSeconds / 86400 : (nSeconds - 86399) / 86400;
    const int64_t nInDay = nSeconds - nDays * 86400;
    // Days since 1970-01-01 to a civil date (Howard Hinnant's algorithm).
    nDays += 719468;
    const int64_t era = (nDays >= 0 ? nDays : nDays - 146096) / 146097;
    const int64_t doe = nDays - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2);
    auto Two = [](int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(year) + "-" + Two(month) + "-" + Two(day) + " " + Two(nInDay / 3600) + ":" +
           Two(nInDay / 60 % 60) + ":" + Two(nInDay % 60) + " UTC";
}

int CSaveHistory::Later(const SaveFound& a, const SaveFound& b, std::string& strWhy) const
{
    std::vector<Finding> findings;
    const CompoundLayout& la = a.layout;
    const CompoundLayout& lb = b.layout;

    // The damaged header: the fields where the two saves differ, and which
    // of them each still names.
    std::vector<std::string> namesA, namesB;
    if (la.nDirectoryStart != lb.nDirectoryStart) {
        const uint32_t v = GetLE32(m_pDamaged + OFS_FIRST_DIR_SECTOR);
        if (NamesASector(v, m_ev.nSectors) && (v == la.nDirectoryStart || v == lb.nDirectoryStart))
            (v == la.nDirectoryStart ? namesA : namesB).push_back("directory (sector " + std::to_string(v) + ")");
    }
    for (int k = 0; k < HEADER_DIFAT_ENTRIES; k++) {
        const uint32_t sa = FatSectorAt(la, (size_t)k), sb = FatSectorAt(lb, (size_t)k);
        const uint32_t v = DamagedDifat(m_pDamaged, k);
        if (sa == sb || !NamesASector(v, m_ev.nSectors) || (v != sa && v != sb))
            continue;
        (v == sa ? namesA : namesB)
            .push_back("FAT sector " + std::to_string(k) + " (sector " + std::to_string(v) + ")");
    }
    if (namesA.empty() != namesB.empty()) {
        const std::vector<std::string>& names = namesA.empty() ? namesB : namesA;
        std::string strNames = names.front();
        if (names.size() > 1)
            strNames += " and " + std::to_string(names.size() - 1) + " more of its sectors";
        findings.push_back({namesA.empty() ? -1 : +1, "the damaged header still names its " + strNames});
    }

    // The root entries' times.
    if (la.nRootModified && lb.nRootModified && la.nRootModified != lb.nRootModified) {
        const bool bA = la.nRootModified > lb.nRootModified;
        findings.push_back({bA ? +1 : -1, "its root entry was modified last (" +
                                              FileTimeText(bA ? la.nRootModified : lb.nRootModified) + ", the other " +
                                              FileTimeText(bA ? lb.nRootModified : la.nRootModified) + ")"});
    }

    // One save's structure written over the other's data.
    size_t nOverA = 0, nOverB = 0;   // sectors of a's data holding b's structure, and the other way
    uint32_t firstOverA = 0, firstOverB = 0;
    const size_t nCommon = std::min(la.roles.size(), lb.roles.size());
    for (size_t s = 0; s < nCommon; s++) {
        if (la.roles[s] == SectorRole::Data && lb.roles[s] == SectorRole::Structure && nOverA++ == 0)
            firstOverA = (uint32_t)s;
        if (lb.roles[s] == SectorRole::Data && la.roles[s] == SectorRole::Structure && nOverB++ == 0)
            firstOverB = (uint32_t)s;
    }
    if ((nOverA > 0) != (nOverB > 0)) {
        const bool bA = nOverB > 0;   // a's structure lies over b's data: a wrote it later
        findings.push_back({bA ? +1 : -1, "its structure was written over the other's streams (sector " +
                                              std::to_string(bA ? firstOverB : firstOverA) + ")"});
    }

    if (findings.empty()) {
        strWhy = "nothing tells them apart";
        return 0;
    }
    for (const Finding& f : findings) {
        if (f.nSign != findings.front().nSign) {
            strWhy = "the evidence disagrees";
            return 0;
        }
    }
    strWhy = findings.front().strWhy;
    for (size_t i = 1; i < findings.size(); i++)
        strWhy += "; " + findings[i].strWhy;
    return findings.front().nSign;
}

std::string CSaveHistory::LaterSaveLost(const CompoundLayout& save) const
{
    // A root entry of a document modified after this save's.
    const RootSector* pLatest = nullptr;
    for (const RootSector& root : m_ev.roots) {
        if (root.nSector == save.nDirectoryStart || !root.bHasChild || !save.nRootModified ||
            root.nModified <= save.nRootModified)
            continue;
        if (!pLatest || root.nModified > pLatest->nModified)
            pLatest = &root;
    }
    if (pLatest)
        return "the directory at sector " + std::to_string(pLatest->nSector) + " was written later (" +
               FileTimeText(pLatest->nModified) + ", this one " + FileTimeText(save.nRootModified) + ")";

    // The damaged header naming a directory or a FAT sector this save does
    // not use: the header is written last, so it is the latest save's.
    const uint32_t dir = GetLE32(m_pDamaged + OFS_FIRST_DIR_SECTOR);
    if (NamesASector(dir, m_ev.nSectors) && dir != save.nDirectoryStart && save.RoleOf(dir) != SectorRole::Structure &&
        std::any_of(m_ev.roots.begin(), m_ev.roots.end(),
                    [dir](const RootSector& r) { return r.nSector == dir && r.bHasChild; }))
        return "the damaged header names the directory at sector " + std::to_string(dir) +
               ", not this one's at sector " + std::to_string(save.nDirectoryStart);
    for (int k = 0; k < HEADER_DIFAT_ENTRIES; k++) {
        const uint32_t v = DamagedDifat(m_pDamaged, k);
        if (!NamesASector(v, m_ev.nSectors) || v == FatSectorAt(save, (size_t)k) ||
            save.RoleOf(v) != SectorRole::Free ||
            std::find(save.fatSectors.begin(), save.fatSectors.end(), v) != save.fatSectors.end())
            continue;
        // The candidates are in file order.
        auto it = std::lower_bound(m_ev.fat.begin(), m_ev.fat.end(), v,
                                   [](const FatCandidate& c, uint32_t s) { return c.nSector < s; });
        if (it != m_ev.fat.end() && it->nSector == v)
            return "the damaged header names sector " + std::to_string(v) + " as FAT sector " + std::to_string(k) +
                   ", a FAT sector this one does not use";
    }
    return std::string();
}

bool CSaveHistory::HeaderNamesWholeFat(const CompoundLayout& save) const
{
    const size_t nListed = std::min<size_t>(save.fatSectors.size(), HEADER_DIFAT_ENTRIES);
    bool bNamesASector = false;
    for (size_t k = 0; k < nListed; k++) {
        const uint32_t v = DamagedDifat(m_pDamaged, (int)k);
        if (v != save.fatSectors[k])
            return false;
        bNamesASector = bNamesASector || NamesASector(v, m_ev.nSectors);
    }
    return bNamesASector;
}

bool CSaveHistory::HeaderNamesDirectory(const CompoundLayout& save) const
{
    return GetLE32(m_pDamaged + OFS_FIRST_DIR_SECTOR) == save.nDirectoryStart && save.nDirectoryStart != 0;
}

bool CSaveHistory::HeaderNamesFatOver(const CompoundLayout& save, const RemnantFat& other) const
{
    bool bNamesSave = false;
    for (int k = 0; k < HEADER_DIFAT_ENTRIES; k++) {
        const uint32_t mine = FatSectorAt(save, (size_t)k);
        const uint32_t theirs = k < (int)other.fatSectors.size() ? other.fatSectors[(size_t)k] : FREESECT;
        const uint32_t v = DamagedDifat(m_pDamaged, k);
        if (mine == theirs || !NamesASector(v, m_ev.nSectors))
            continue;
        if (v == theirs)
            return false;
        bNamesSave = bNamesSave || v == mine;
    }
    return bNamesSave;
}

std::string CSaveHistory::UnorderedRemnant(const CompoundLayout& save, const std::vector<uint32_t>& saveDirs,
                                           const std::vector<RemnantFat>& fats) const
{
    // The header is written last: when it still names this save's
    // directory, or every sector of its FAT, this save is the latest.
    if (HeaderNamesDirectory(save) || HeaderNamesWholeFat(save))
        return std::string();
    // Directories: earlier when their root entry says so.
    for (const RootSector& root : m_ev.roots) {
        if (!root.bHasChild || save.RoleOf(root.nSector) != SectorRole::Free ||
            std::find(saveDirs.begin(), saveDirs.end(), root.nSector) != saveDirs.end())
            continue;
        if (!root.nModified || !save.nRootModified || root.nModified > save.nRootModified)
            return "the directory at sector " + std::to_string(root.nSector) +
                   " is another save's, and nothing tells whether it is earlier";
    }
    // FATs: earlier when the damaged header names this save's FAT sectors
    // where the two differ, or when this save's FAT lies in sectors the
    // other FAT gave to its chains (written over them later). Both FATs
    // mark a FAT sector they share; a directory or a mini FAT may be
    // shared too, and the other FAT does not say which chains are those.
    std::vector<uint32_t> saveFat(save.fatSectors);
    std::sort(saveFat.begin(), saveFat.end());
    for (const RemnantFat& fat : fats) {
        // The same sectors in another order are no other save's FAT.
        const auto own = std::find_if(fat.fatSectors.begin(), fat.fatSectors.end(), [&saveFat](uint32_t s) {
            return !std::binary_search(saveFat.begin(), saveFat.end(), s);
        });
        if (own == fat.fatSectors.end() || HeaderNamesFatOver(save, fat))
            continue;
        bool bWrittenOver = false;
        for (uint32_t s : save.fatSectors) {
            const size_t nOrdinal = s / FAT_ENTRIES_PER_SECTOR;
            FatEntries entries;
            const uint32_t v = nOrdinal < fat.fatSectors.size() &&
                                       EvidenceEntries(m_ev, fat.fatSectors[nOrdinal], entries)
                                   ? entries[s % FAT_ENTRIES_PER_SECTOR]
                                   : FREESECT;
            bWrittenOver = bWrittenOver || IsSectorNumber(v) || v == ENDOFCHAIN;
        }
        if (!bWrittenOver)
            return "the FAT with sector " + std::to_string(*own) +
                   " is another save's, and nothing tells whether it is earlier";
    }
    return std::string();
}
