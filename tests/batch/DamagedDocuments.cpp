#include "DamagedDocuments.h"

#include "BatchProtocol.h"
#include "CompoundFile.h"
#include "SavedDocuments.h"


namespace {

// letter.doc's WordDocument stream runs from sector 9 to 19.
const uint32_t kLetterTextSector = 14;

Bytes Fixture(const char* name)
{
    return ReadAll(FixturePath(name));
}

Bytes SavedDocument(const char* name)
{
    const std::vector<unsigned char>& b = FindSavedDocument(name).File().bytes;
    return Bytes(b.begin(), b.end());
}

void WipeSignature(Bytes& b)
{
    for (int i = 0; i < 8; i++)
        b[i] = 0;
}

void Set32(Bytes& b, size_t nOffset, uint32_t value)
{
    cfb::SetLE32((unsigned char*)&b[nOffset], value);
}

// The header's First Directory Sector Location lost: the classic repair
// then takes the early, empty copy of the root in sector 1 for the
// directory (see tests/fixtures/README.md).
Bytes LetterWithoutDirectory()
{
    Bytes b = Fixture("letter.doc");
    WipeSignature(b);
    Set32(b, cfb::OFS_FIRST_DIR_SECTOR, cfb::FREESECT);
    return b;
}

// Its text stream's chain ends in the middle, in the file's only FAT
// sector (sector 0).
Bytes LetterCutShort()
{
    Bytes b = LetterWithoutDirectory();
    Set32(b, (size_t)cfb::SectorPosition(0) + 4 * kLetterTextSector, cfb::ENDOFCHAIN);
    return b;
}

// The latest save's directory wiped; the header still names it.
Bytes LatestDirectoryLost()
{
    Bytes b = SavedDocument("saved-at-the-end");
    const uint32_t nDirectory = cfb::GetLE32((const unsigned char*)&b[cfb::OFS_FIRST_DIR_SECTOR]);
    for (int i = 0; i < cfb::SECTOR_SIZE; i++)
        b[(size_t)cfb::SectorPosition(nDirectory) + i] = 0;
    return b;
}

// Three saves, none stamped with a time, and no header to say which.
Bytes UndatedSavesWithoutHeader()
{
    Bytes b = SavedDocument("unstamped-saved-at-the-end");
    for (int i = 0; i < cfb::HEADER_SIZE; i++)
        b[i] = 0;
    return b;
}

std::vector<RecoveryCase> MakeCases()
{
    Bytes report = Fixture("report.doc");
    WipeSignature(report);
    return {
        {"HeaderTheClassicRepairMends", "report.doc", report, PROGRESS_OK, CopyBytes::Classic, "Repaired"},
        {"HeaderOnlyTheRebuildMends", "letter.doc", LetterWithoutDirectory(), PROGRESS_OK, CopyBytes::Tool,
         "Repaired"},
        {"DamageBeyondTheHeader", "cut.doc", LetterCutShort(), PROGRESS_PARTLY_REPAIRED, CopyBytes::Tool,
         "Partly repaired"},
        {"OnlyAnEarlierSaveLeft", "saved.doc", LatestDirectoryLost(), PROGRESS_PARTLY_REPAIRED, CopyBytes::Tool,
         "Partly repaired"},
        {"SavesNothingTellsApart", "undated.doc", UndatedSavesWithoutHeader(), PROGRESS_NOT_READABLE,
         CopyBytes::Classic, "Not readable"},
        {"TextFile", "notes.doc", "plain text, no compound file\r\n", PROGRESS_NOT_READABLE, CopyBytes::Classic,
         "Not readable"},
    };
}

}  // namespace

std::string WinePath(const std::string& hostPath)
{
    std::string p = hostPath;
    for (char& c : p)
        if (c == '/')
            c = '\\';
    return p[0] == '\\' ? "Z:" + p : p;
}

std::string FixturePath(const char* name)
{
    return WinePath(std::string(SALVADOC_FIXTURES_DIR "/") + name);
}

Bytes DamagedLetter()
{
    Bytes b = Fixture("letter.doc");
    WipeSignature(b);
    Set32(b, cfb::OFS_NUM_FAT_SECTORS, 0);
    return b;
}

const std::vector<RecoveryCase>& RecoveryCases()
{
    static const std::vector<RecoveryCase> s_cases = MakeCases();
    return s_cases;
}
