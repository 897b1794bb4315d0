// The repair job under Wine: the order of its notifications and what each
// entry holds at each, the copies it repairs in the temporary folder, its
// failures with their message boxes, and the sources it must never change.
#include "BatchProtocol.h"
#include "ClassicRepair.h"
#include "DamagedDocuments.h"
#include "DialogRobot.h"
#include "Files.h"
#include "ImportPatch.h"
#include "JobRecorder.h"
#include "RepairJob.h"
#include "TestScratchFolder.h"
#include "ToolOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using robot::Answer;
using robot::DialogRobot;
using Codes = std::vector<std::pair<int, int>>;

const char kCaption[] = "Kelvaro Salvadoc";
const char kCannotOpen[] = "Uable to Open File ";
const char kCannotLoad[] = "Uable to Load File in memory";
const char kPathTooLong[] = "Unable to copy the file: its path in the temporary folder would be too long";
const char kCannotRepair[] = "Unable to repair the file: reading or writing the copy failed";

// A repaired item pauses 300 ms twice: the least time around its outcome.
const double kPauseMs = 295;

std::string NameOf(const std::string& path)
{
    return std::string(FileNameOfPath(CString(path.c_str())));
}

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('\\'));
}

// The order a repair job with these outcomes must report (true: repaired).
Codes ExpectedCodes(const std::vector<bool>& repaired)
{
    return ::ExpectedCodes(PROGRESS_BEGIN_REPAIR, repaired);
}

// The same with each item's outcome code.
Codes ExpectedOutcomes(const std::vector<int>& outcomes)
{
    return ExpectedOutcomeCodes(PROGRESS_BEGIN_REPAIR, outcomes);
}

// The pauses of a run with these outcomes, counted by the job thread's
// Sleep calls: none before the first item; an item with a copy (true:
// repaired, partly or not) one before its outcome and one after it; a
// failed item none at all, neither before its box, nor between the box
// and PROGRESS_FAILED, nor after it.
void ExpectPauses(const std::vector<Notice>& n, const std::vector<bool>& repaired)
{
    ASSERT_EQ(2 * repaired.size() + 1, n.size());
    EXPECT_EQ(Pauses(0), n[0].sleeps) << "before the first item";
    for (size_t i = 0; i < repaired.size(); i++) {
        const int count = repaired[i] ? 1 : 0;
        EXPECT_EQ(Pauses(count), n[2 * i + 1].sleeps) << "item " << i << ": before its outcome";
        EXPECT_EQ(Pauses(count), n[2 * i + 2].sleeps) << "item " << i << ": after its outcome";
    }
}

// Windows refuses to open a read-only file for writing, whoever asks;
// Wine run as root lets root do it. While this lives, the test program's
// opens are refused as Windows refuses them, so that a read-only source
// meets what it meets on a user's machine.
class CReadOnlyRefusal {
public:
    CReadOnlyRefusal() { s_pfnReal = PatchImport("kernel32.dll", "CreateFileA", &Create); }
    ~CReadOnlyRefusal() { PatchImport("kernel32.dll", "CreateFileA", s_pfnReal); }
    CReadOnlyRefusal(const CReadOnlyRefusal&) = delete;
    CReadOnlyRefusal& operator=(const CReadOnlyRefusal&) = delete;

private:
    typedef HANDLE(WINAPI* CreateFileFn)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

    static HANDLE WINAPI Create(LPCSTR pszName, DWORD dwAccess, DWORD dwShare, LPSECURITY_ATTRIBUTES pSecurity,
                                DWORD dwCreation, DWORD dwFlags, HANDLE hTemplate)
    {
        const DWORD dwWrite = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
        const DWORD dwAttributes = ::GetFileAttributesA(pszName);
        if ((dwAccess & dwWrite) && dwAttributes != INVALID_FILE_ATTRIBUTES
            && (dwAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == FILE_ATTRIBUTE_READONLY) {
            ::SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return s_pfnReal(pszName, dwAccess, dwShare, pSecurity, dwCreation, dwFlags, hTemplate);
    }

    static CreateFileFn s_pfnReal;
};

CReadOnlyRefusal::CreateFileFn CReadOnlyRefusal::s_pfnReal = nullptr;

class RepairJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch.reset(new CTestScratchFolder("job_"));
        m_tmp = m_scratch->Tmp();
    }
    void TearDown() override { m_scratch.reset(); }

    // What the engine makes of these bytes, on a copy of its own.
    Bytes RepairedByEngine(const Bytes& bytes)
    {
        std::string path = m_scratch->Put("reference\\copy.bin", bytes);
        CFile f;
        EXPECT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite));
        RepairCompoundHeader(f);
        f.Close();
        return ReadAll(path);
    }

    // Runs the job over the paths, robot answering expectBoxes boxes with OK.
    void RunJob(const std::vector<std::string>& paths, int nBoxes = 0)
    {
        for (int i = 0; i < nBoxes; i++)
            m_robot.Expect(Answer::Button(IDOK));
        FillQueue(m_queue, paths);
        ASSERT_EQ(1, m_recorder.Run(m_queue)) << "the job did not end with exit code 1";
        EXPECT_TRUE(m_robot.WaitForAll(5000));
    }

    std::unique_ptr<CTestScratchFolder> m_scratch;
    std::string m_tmp;
    DialogRobot m_robot;
    CJobRecorder m_recorder;
    CStringList m_queue;
};

TEST_F(RepairJobTest, EmptyQueueSendsDoneAlone)
{
    RunJob({});
    EXPECT_EQ(Codes({{PROGRESS_DONE, 0}}), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, {});
    EXPECT_TRUE(m_robot.Seen().empty());
    EXPECT_TRUE(FilesBelow(m_tmp).empty());
}

// Three files, one not a compound file at all and one shorter than a
// header: each is copied, its copy repaired as the engine repairs it, and
// reported in turn (the last two as not readable: the tool's repair of
// them is the classic one too, and their copies do not open); the copy is
// still held without sharing while the view handles its outcome, and
// closed before PROGRESS_DONE.
TEST_F(RepairJobTest, RepairsEveryCopyAndReportsEachItemInOrder)
{
    const std::vector<Bytes> sources = {DamagedLetter(), Bytes("plain text, no compound file\r\n", 30),
                                        Bytes(100, 'x')};
    const std::vector<std::string> paths = {m_scratch->Put("src\\a\\letter.doc", sources[0]),
                                            m_scratch->Put("src\\b\\notes.doc", sources[1]),
                                            m_scratch->Put("src\\short.doc", sources[2])};
    RunJob(paths);

    const std::vector<Notice>& n = m_recorder.notices;
    ASSERT_EQ(ExpectedOutcomes({PROGRESS_OK, PROGRESS_NOT_READABLE, PROGRESS_NOT_READABLE}), CodesOf(n));
    ExpectPauses(n, {true, true, true});
    std::vector<std::string> entries = EntriesOf(m_queue);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(paths[i]);
        const Notice& begin = n[2 * i];
        const Notice& ok = n[2 * i + 1];
        EXPECT_EQ(paths[i], begin.entry);
        EXPECT_FALSE(begin.entryHeld);
        EXPECT_EQ(entries[i], ok.entry) << "the entry must hold its final text at PROGRESS_OK";
        EXPECT_TRUE(ok.entryHeld) << "the copy must still be open, without sharing";
        EXPECT_EQ(m_tmp + "Salvadoc\\", FolderOf(FolderOf(entries[i])) + "\\");
        EXPECT_EQ(NameOf(paths[i]), NameOf(entries[i]));
        EXPECT_EQ(RepairedByEngine(sources[i]), ReadAll(entries[i]));
        EXPECT_EQ(sources[i], ReadAll(paths[i]));
        // The pauses last: before PROGRESS_OK and after it.
        EXPECT_GE(ok.ms - begin.ms, kPauseMs);
        EXPECT_GE(n[2 * i + 2].ms - ok.ms, kPauseMs);
    }
    EXPECT_TRUE(n.back().allCopiesClosed);
    EXPECT_NE(FolderOf(entries[0]), FolderOf(entries[1]));
    EXPECT_NE(FolderOf(entries[1]), FolderOf(entries[2]));
    EXPECT_TRUE(m_robot.Seen().empty());
}

// One document of each kind of damage: the outcome each is reported with,
// and its copy: the classic repair's bytes where that copy opens (nothing
// else is done then), what salvadoc-repair writes for the same file where
// it does not, and the classic repair's again where the tool writes
// nothing. Every item with a copy pauses as a repaired one does, and its
// copy is held while the view handles its outcome.
TEST_F(RepairJobTest, EachDamageGetsItsOutcomeAndTheCopyTheToolWrites)
{
    const std::vector<RecoveryCase>& cases = RecoveryCases();
    std::vector<std::string> paths;
    std::vector<int> outcomes;
    for (const RecoveryCase& c : cases) {
        paths.push_back(m_scratch->Put("src\\" + c.name, c.bytes));
        outcomes.push_back(c.nOutcome);
    }
    RunJob(paths);

    const std::vector<Notice>& n = m_recorder.notices;
    ASSERT_EQ(ExpectedOutcomes(outcomes), CodesOf(n));
    ExpectPauses(n, std::vector<bool>(cases.size(), true));
    EXPECT_TRUE(m_robot.Seen().empty());
    const std::vector<std::string> entries = EntriesOf(m_queue);
    const std::string toolFolder = m_scratch->Path("tool");
    MakeFolder(toolFolder);
    for (size_t i = 0; i < cases.size(); i++) {
        const RecoveryCase& c = cases[i];
        SCOPED_TRACE(c.label);
        const Notice& outcome = n[2 * i + 1];
        EXPECT_EQ(entries[i], outcome.entry);
        EXPECT_TRUE(outcome.entryHeld) << "the copy must still be open, without sharing";
        EXPECT_EQ(NameOf(paths[i]), NameOf(entries[i]));
        const Bytes classic = RepairedByEngine(c.bytes);
        const Bytes tool = WrittenBySalvadocRepair(paths[i], toolFolder);
        EXPECT_EQ(c.copy == CopyBytes::Classic ? classic : tool, ReadAll(entries[i]));
        // Each case tells the two repairs apart, so that the copy shows
        // which was kept; a text file is the one both repair alike.
        if (c.label == "SavesNothingTellsApart") {
            EXPECT_TRUE(tool.empty()) << "the tool writes nothing for it";
        } else if (c.label != "TextFile") {
            EXPECT_NE(classic, tool);
        }
        EXPECT_EQ(c.bytes, ReadAll(paths[i])) << "a source is never written";
    }
    EXPECT_TRUE(n.back().allCopiesClosed);
}

// Ways in which the source of the middle item cannot be had for reading
// while nobody writes it.
enum class Refusal { Missing, HeldWithoutSharing, HeldForWriting, IsAFolder };

struct RefusalCase {
    const char* label;
    Refusal refusal;
};

class RefusedSourceTest : public RepairJobTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSourceTest, FailsThatItemAloneWithoutPause)
{
    const Bytes good = DamagedLetter();
    const Bytes other = "another file\r\n";
    std::string first = m_scratch->Put("src\\first.doc", good);
    std::string middle = m_scratch->Path("src\\middle.doc");
    std::string last = m_scratch->Put("src\\last.doc", good);
    HANDLE hHeld = INVALID_HANDLE_VALUE;
    switch (GetParam().refusal) {
    case Refusal::Missing:
        break;
    case Refusal::HeldWithoutSharing:
    case Refusal::HeldForWriting:
        WriteAll(middle, other);
        // Held by another program: for reading without sharing, or for
        // writing while sharing the file with everyone. The job then cannot
        // keep others from writing while it copies the file.
        hHeld = GetParam().refusal == Refusal::HeldWithoutSharing
                    ? CreateFileA(middle.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                    : CreateFileA(middle.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        break;
    case Refusal::IsAFolder:
        MakeFolder(middle);
        break;
    }

    RunJob({first, middle, last}, 1);
    if (hHeld != INVALID_HANDLE_VALUE)
        CloseHandle(hHeld);

    const std::vector<Notice>& n = m_recorder.notices;
    ASSERT_EQ(ExpectedCodes({true, false, true}), CodesOf(n));
    EXPECT_EQ("FAIL", n[3].entry) << "the entry must hold FAIL at PROGRESS_FAILED";
    std::vector<std::string> entries = EntriesOf(m_queue);
    EXPECT_EQ("FAIL", entries[1]);
    EXPECT_EQ(RepairedByEngine(good), ReadAll(entries[0]));
    EXPECT_EQ(RepairedByEngine(good), ReadAll(entries[2]));

    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(kCannotOpen, seen[0].text);
    EXPECT_EQ(kCaption, seen[0].caption);
    EXPECT_EQ(robot::Icon::Information, seen[0].icon);
    EXPECT_EQ(std::vector<int>({IDOK}), seen[0].buttons);
    EXPECT_EQ(nullptr, seen[0].hOwner);
    EXPECT_EQ(m_recorder.jobThreadId, seen[0].dwThreadId);

    // The box came between the item's begin and PROGRESS_FAILED, and the
    // item made no pause around it.
    EXPECT_GE(n[3].boxLastSeenMs, 0) << "no box before PROGRESS_FAILED";
    ExpectPauses(n, {true, false, true});

    if (GetParam().refusal != Refusal::Missing && GetParam().refusal != Refusal::IsAFolder) {
        EXPECT_EQ(other, ReadAll(middle));
    }
    EXPECT_EQ(good, ReadAll(first));
    EXPECT_EQ(good, ReadAll(last));
    // Nothing was copied for it.
    EXPECT_EQ(std::vector<std::string>({"Salvadoc\\1\\first.doc", "Salvadoc\\2\\last.doc"}), FilesBelow(m_tmp));
}

const RefusalCase kRefusals[] = {
    {"Missing", Refusal::Missing},
    {"HeldWithoutSharing", Refusal::HeldWithoutSharing},
    {"HeldForWriting", Refusal::HeldForWriting},
    {"IsAFolder", Refusal::IsAFolder},
};

INSTANTIATE_TEST_SUITE_P(Sources, RefusedSourceTest, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// Sources that can be read but not written: one with the read-only
// attribute, and one that another program reads, letting others read it
// too, with or without letting them write.
enum class ReadOnlyWay { Attribute, HeldForReading, HeldForReadingAlone };

struct ReadableCase {
    const char* label;
    ReadOnlyWay way;
};

class ReadableSourceTest : public RepairJobTest, public ::testing::WithParamInterface<ReadableCase> {};

// The job never writes a source, so such a source is repaired like any
// other; its copy is a new document that is not read-only, and the source
// keeps its bytes and its attribute.
TEST_P(ReadableSourceTest, IsRepairedIntoAWritableCopy)
{
    const Bytes good = DamagedLetter();
    const std::string path = m_scratch->Put("src\\kept.doc", good);
    std::unique_ptr<CReadOnlyRefusal> refusal;
    HANDLE hHeld = INVALID_HANDLE_VALUE;
    switch (GetParam().way) {
    case ReadOnlyWay::Attribute:
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        refusal.reset(new CReadOnlyRefusal);
        ASSERT_EQ(INVALID_HANDLE_VALUE, CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                                    OPEN_EXISTING, 0, nullptr))
            << "a read-only file can be opened for writing";
        break;
    case ReadOnlyWay::HeldForReading:
    case ReadOnlyWay::HeldForReadingAlone:
        hHeld = CreateFileA(path.c_str(), GENERIC_READ,
                            GetParam().way == ReadOnlyWay::HeldForReading ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                                                         : FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
        break;
    }

    RunJob({path});
    if (hHeld != INVALID_HANDLE_VALUE)
        CloseHandle(hHeld);
    refusal.reset();

    ASSERT_EQ(ExpectedCodes({true}), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, {true});
    EXPECT_TRUE(m_robot.Seen().empty());
    const std::string copy = EntriesOf(m_queue)[0];
    EXPECT_EQ(RepairedByEngine(good), ReadAll(copy));
    EXPECT_EQ(0u, GetFileAttributesA(copy.c_str()) & FILE_ATTRIBUTE_READONLY) << "the copy is read-only";
    EXPECT_EQ(good, ReadAll(path));
    EXPECT_EQ(GetParam().way == ReadOnlyWay::Attribute,
              (GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
}

const ReadableCase kReadables[] = {
    {"ReadOnlyAttribute", ReadOnlyWay::Attribute},
    {"HeldForReading", ReadOnlyWay::HeldForReading},
    {"HeldForReadingAlone", ReadOnlyWay::HeldForReadingAlone},
};

INSTANTIATE_TEST_SUITE_P(Sources, ReadableSourceTest, ::testing::ValuesIn(kReadables),
                         [](const ::testing::TestParamInfo<ReadableCase>& info) { return info.param.label; });

// No temporary folder to copy into: every item fails at the copy, each
// with its own box, and the sources stay as they were.
TEST_F(RepairJobTest, MissingTemporaryFolderFailsEveryCopy)
{
    CTempFolderOverride missing(m_scratch->Path("no such folder\\"));
    const Bytes good = DamagedLetter();
    std::string a = m_scratch->Put("src\\a.doc", good);
    std::string b = m_scratch->Put("src\\b.doc", good);
    RunJob({a, b}, 2);

    EXPECT_EQ(ExpectedCodes({false, false}), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, {false, false});
    EXPECT_EQ(std::vector<std::string>({"FAIL", "FAIL"}), EntriesOf(m_queue));
    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(2u, seen.size());
    for (const robot::SeenDialog& d : seen) {
        EXPECT_EQ(kCannotLoad, d.text);
        EXPECT_EQ(robot::Icon::Information, d.icon);
        EXPECT_EQ(nullptr, d.hOwner);
    }
    EXPECT_EQ(good, ReadAll(a));
    EXPECT_EQ(good, ReadAll(b));
    EXPECT_FALSE(FolderExists(m_scratch->Path("no such folder")));
}

// A temporary folder whose path does not fit the 256-character buffer, or
// one so deep that folder and name pass MAX_PATH: the items fail with a
// box that says so; nothing is cut short or written elsewhere.
struct LongTempCase {
    const char* label;
    int nTempLength;            // length of the temporary folder's path, its backslash included
    bool bCreate;               // the folder exists
    std::vector<std::string> names;
    std::vector<bool> repaired;
};

class LongTempFolderTest : public RepairJobTest, public ::testing::WithParamInterface<LongTempCase> {};

// A folder path of exactly nLength characters (with its final backslash)
// below the scratch folder.
std::string DeepFolder(const std::string& root, int nLength)
{
    std::string p = root;
    while ((int)p.size() < nLength) {
        int left = nLength - (int)p.size();
        int chunk = std::min(40, left);
        if (left - chunk == 1)
            chunk--;   // no room would be left for one more name and its backslash
        p += std::string((size_t)(chunk - 1), 'd') + "\\";
    }
    return p;
}

TEST_P(LongTempFolderTest, FailsCleanly)
{
    const LongTempCase& c = GetParam();
    std::string deep = DeepFolder(m_scratch->Path("deep\\"), c.nTempLength);
    ASSERT_EQ((size_t)c.nTempLength, deep.size());
    if (c.bCreate)
        MakeFolder(deep.substr(0, deep.size() - 1));
    CTempFolderOverride tmp(deep);

    const Bytes good = DamagedLetter();
    std::vector<std::string> paths;
    for (const std::string& name : c.names)
        paths.push_back(m_scratch->Put("src\\" + name, good));
    int nFailures = 0;
    for (bool r : c.repaired)
        nFailures += r ? 0 : 1;
    RunJob(paths, nFailures);

    EXPECT_EQ(ExpectedCodes(c.repaired), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, c.repaired);
    std::vector<std::string> entries = EntriesOf(m_queue);
    std::vector<std::string> expectedFiles;
    for (size_t i = 0; i < c.names.size(); i++) {
        SCOPED_TRACE(c.names[i]);
        if (c.repaired[i]) {
            EXPECT_EQ(deep + "Salvadoc\\", FolderOf(FolderOf(entries[i])) + "\\");
            EXPECT_EQ(RepairedByEngine(good), ReadAll(entries[i]));
            expectedFiles.push_back(entries[i].substr(m_scratch->Path().size()));
        } else {
            EXPECT_EQ("FAIL", entries[i]);
        }
        EXPECT_EQ(good, ReadAll(paths[i]));
    }
    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ((size_t)nFailures, seen.size());
    for (const robot::SeenDialog& d : seen) {
        EXPECT_EQ(kPathTooLong, d.text);
        EXPECT_EQ(robot::Icon::Information, d.icon);
        EXPECT_EQ(nullptr, d.hOwner);
    }
    // Only the sources, the good copies and the engine's reference copy.
    std::vector<std::string> files = FilesBelow(m_scratch->Path());
    std::vector<std::string> others;
    for (const std::string& f : files)
        if (f.compare(0, 4, "src\\") != 0 && f.compare(0, 10, "reference\\") != 0)
            others.push_back(f);
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(expectedFiles, others);
}

const std::string kLongName = std::string(24, 'n') + ".doc";

const LongTempCase kLongTemps[] = {
    // GetTempPathA gives the length it would need: 256 or more.
    {"BufferTooSmall", 257, false, {"a.doc", "b.doc"}, {false, false}},
    {"BufferExactlyFull", 256, false, {"a.doc"}, {false}},
    // Longer than MAX_PATH: GetTempPathA itself fails.
    {"BeyondMaxPath", 300, false, {"a.doc"}, {false}},
    // The folder fits, but with Salvadoc\1\ and the name the path would
    // pass MAX_PATH for the long name only.
    {"JoinedPathTooLongForOneName", 225, true, {kLongName, "a.doc"}, {false, true}},
    // The numbered folder itself would pass what CreateDirectoryA takes.
    {"FolderTooLong", 240, true, {"a.doc"}, {false}},
};

INSTANTIATE_TEST_SUITE_P(TempFolders, LongTempFolderTest, ::testing::ValuesIn(kLongTemps),
                         [](const ::testing::TestParamInfo<LongTempCase>& info) { return info.param.label; });

// Two queued files of one name from different folders keep apart: each
// copy has the source's name, and each holds its own source repaired.
TEST_F(RepairJobTest, SameNameFromTwoFoldersGivesTwoCopies)
{
    Bytes one = DamagedLetter();
    Bytes two = DamagedLetter();
    two[600] ^= 0x55;   // a byte past the header, so the copies differ
    std::string a = m_scratch->Put("src\\one\\same.doc", one);
    std::string b = m_scratch->Put("src\\two\\same.doc", two);
    RunJob({a, b});

    ASSERT_EQ(ExpectedCodes({true, true}), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, {true, true});
    std::vector<std::string> entries = EntriesOf(m_queue);
    EXPECT_NE(entries[0], entries[1]);
    EXPECT_EQ("same.doc", NameOf(entries[0]));
    EXPECT_EQ("same.doc", NameOf(entries[1]));
    EXPECT_EQ(RepairedByEngine(one), ReadAll(entries[0]));
    EXPECT_EQ(RepairedByEngine(two), ReadAll(entries[1]));
}

// What an earlier run (or another instance still running) left in the
// temporary folder: a copy waiting in numbered folder 1, an empty folder 2,
// and a copy at the plain <temp>\name. The new copy goes to a folder of its
// own with the new content, and nothing left there is touched.
TEST_F(RepairJobTest, LeftoversOfEarlierRunsStayApart)
{
    const Bytes oldCopy = "copy of an earlier run";
    m_scratch->Put("tmp\\Salvadoc\\1\\letter.doc", oldCopy);
    MakeFolder(m_scratch->Path("tmp\\Salvadoc\\2"));
    m_scratch->Put("tmp\\letter.doc", oldCopy);
    const Bytes source = DamagedLetter();
    std::string path = m_scratch->Put("src\\letter.doc", source);
    RunJob({path});

    ASSERT_EQ(ExpectedCodes({true}), CodesOf(m_recorder.notices));
    ExpectPauses(m_recorder.notices, {true});
    EXPECT_EQ(m_tmp + "Salvadoc\\3\\letter.doc", EntriesOf(m_queue)[0]);
    EXPECT_EQ(RepairedByEngine(source), ReadAll(m_tmp + "Salvadoc\\3\\letter.doc"));
    EXPECT_EQ(oldCopy, ReadAll(m_tmp + "Salvadoc\\1\\letter.doc"));
    EXPECT_EQ(oldCopy, ReadAll(m_tmp + "letter.doc"));
    EXPECT_EQ(std::vector<std::string>({"Salvadoc\\1\\letter.doc", "Salvadoc\\3\\letter.doc", "letter.doc"}),
              FilesBelow(m_tmp));
}

// The engine's file operations on one copy fail (a refused seek after a
// first write, made by the step the tests put in the engine's place): that
// item fails with its box, its half-repaired copy is dropped, and the
// items after it are repaired as usual.
void FailOnBadCopy(CFile& copy)
{
    if (std::string(copy.GetFileName()) != "bad.doc") {
        RepairCompoundHeader(copy);
        return;
    }
    copy.Seek(0, CFile::begin);
    copy.Write("half", 4);
    copy.Seek(-1, CFile::begin);   // refused by the system: raises CFileException
}

TEST_F(RepairJobTest, FileExceptionOfTheEngineFailsOnlyItsItem)
{
    m_recorder.pfnRepair = FailOnBadCopy;
    const Bytes good = DamagedLetter();
    std::string first = m_scratch->Put("src\\first.doc", good);
    std::string bad = m_scratch->Put("src\\bad.doc", good);
    std::string last = m_scratch->Put("src\\last.doc", good);
    RunJob({first, bad, last}, 1);

    const std::vector<Notice>& n = m_recorder.notices;
    ASSERT_EQ(ExpectedCodes({true, false, true}), CodesOf(n));
    EXPECT_EQ("FAIL", n[3].entry);
    std::vector<robot::SeenDialog> seen = m_robot.Seen();
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(kCannotRepair, seen[0].text);
    EXPECT_EQ(kCaption, seen[0].caption);
    EXPECT_EQ(robot::Icon::Information, seen[0].icon);
    EXPECT_EQ(nullptr, seen[0].hOwner);
    EXPECT_GE(n[3].boxLastSeenMs, 0) << "no box before PROGRESS_FAILED";
    ExpectPauses(n, {true, false, true});

    std::vector<std::string> entries = EntriesOf(m_queue);
    EXPECT_EQ("FAIL", entries[1]);
    EXPECT_EQ(RepairedByEngine(good), ReadAll(entries[2]));
    EXPECT_EQ(good, ReadAll(bad));
    // The broken copy and its folder are gone; the others' folders stay.
    EXPECT_EQ(std::vector<std::string>({"Salvadoc\\1\\first.doc", "Salvadoc\\3\\last.doc"}), FilesBelow(m_tmp));
    EXPECT_FALSE(FolderExists(m_tmp + "Salvadoc\\2"));
    EXPECT_TRUE(n.back().allCopiesClosed);
}

}  // namespace
