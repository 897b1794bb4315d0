#include "SavedDocuments.h"

#include "SeededRandom.h"

#include <map>
#include <stdexcept>

using namespace cfbtest;

std::vector<CfbSave> EditedDocumentSaves(int nSaves, bool bStamped)
{
    // The text's length at each save: it grows, shrinks, grows.
    static const size_t kTextSizes[] = {30000, 60000, 20000, 52000, 24000, 45000};
    const std::vector<unsigned char> pictures = SeededBytes(150000, 77);
    std::vector<CfbSave> saves;
    for (int n = 0; n < nSaves; n++) {
        const uint64_t seed = 100 + (uint64_t)n;
        CfbSave save;
        save.nRootModified = bStamped ? SaveTime(n) : 0;
        save.streams = {
            {"WordDocument", SeededBytes(kTextSizes[n % 6], seed)},
            {"1Table", SeededBytes(8000 + 500 * (size_t)n, seed + 10)},
            {"Data", pictures},
            {"\x05SummaryInformation", SeededBytes(400, seed + 20)},
            {"\x05" "DocumentSummaryInformation", SeededBytes(300, 78)},
            {"\x01" "CompObj", SeededBytes(106, 79)},
        };
        saves.push_back(save);
    }
    return saves;
}

const CfbSavedFile& SavedDocumentCase::File() const
{
    static std::map<std::string, CfbSavedFile> s_written;
    auto it = s_written.find(name);
    if (it == s_written.end())
        it = s_written.emplace(name, WriteSaves(EditedDocumentSaves(nSaves, bStamped), placement)).first;
    return it->second;
}

const std::vector<SavedDocumentCase>& SavedDocumentCases()
{
    // Word's storage library stamps the root at every save; other writers
    // leave it 0. A save writes after the file's end, or into the sectors
    // the save before freed, the earlier save's structure then alternating
    // with the later one's.
    static const std::vector<SavedDocumentCase> s_cases = {
        {"saved-at-the-end", CfbPlacement::AtTheEnd, true, 3, true},
        {"saved-into-freed-sectors", CfbPlacement::LowestFree, true, 3, true},
        {"saved-five-times-into-freed-sectors", CfbPlacement::LowestFree, true, 5, true},
        {"unstamped-saved-at-the-end", CfbPlacement::AtTheEnd, false, 3, true},
        {"unstamped-saved-into-freed-sectors", CfbPlacement::LowestFree, false, 3, true},
        {"saved-twice", CfbPlacement::AtTheEnd, true, 2, true},
    };
    return s_cases;
}

const SavedDocumentCase& FindSavedDocument(const std::string& strName)
{
    for (const SavedDocumentCase& c : SavedDocumentCases())
        if (strName == c.name)
            return c;
    throw std::out_of_range("no saved document " + strName);
}
