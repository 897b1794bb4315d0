// The save job under Wine, over copies made by the repair job: the order and
// pacing of its notifications, every outcome of an item with the boxes and
// the save-as dialog the user meets, what becomes of the output, the
// repaired copy and its folder, and a second save of the same batch.
#include "BatchProtocol.h"
#include "DamagedDocuments.h"
#include "DialogRobot.h"
#include "Files.h"
#include "JobRecorder.h"
#include "TestScratchFolder.h"

#include <commdlg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

using robot::Answer;
using robot::DialogRobot;
using robot::SeenDialog;

const char kCaption[] = "Kelvaro Salvadoc";
const char kOverwrite[] = "A file with the same name already exist \nOverwrite existing file";
const char kCannotSave[] = "Uable to Save File, Either the file already exit,\nor it is used by some other program";
const char kCannotOpen[] = "Uable to Open File ";

const char kSuffix[] = "_fixed";
// What the user's earlier file at the output path holds.
const Bytes kOldOutput = "the user's own earlier file";
// Each item pauses 300 ms before its outcome and 300 ms after it.
const double kPauseMs = 295;

// A name in the queue given to Repair that stands for a source gone before
// the repair: the repair job marks its entry "FAIL".
const char kGoneSource[] = "";

enum class Box { Overwrite, SaveAs, CannotSave };

std::string FolderOf(const std::string& path)
{
    return path.substr(0, path.rfind('\\'));
}

std::string Describe(const std::vector<SeenDialog>& boxes)
{
    std::string s;
    for (const SeenDialog& d : boxes)
        s += "\n  \"" + d.caption + "\": \"" + d.text + "\"";
    return s;
}

// A CDM_ query of a running file dialog, sent from another thread.
std::string Query(HWND hDlg, UINT nMsg)
{
    char buf[MAX_PATH * 2] = {0};
    ::SendMessageA(hDlg, nMsg, sizeof buf, (LPARAM)buf);
    return buf;
}

class SaveJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch.reset(new CTestScratchFolder("save_"));
        m_tmp = m_scratch->Tmp();
        m_out = m_scratch->Path("out\\");
        MakeFolder(m_scratch->Path("out"));
    }
    void TearDown() override
    {
        ReleaseHeld();
        m_scratch.reset();
    }

    // Puts a damaged letter under each name into a source folder and runs
    // the repair job over them; the save queue is its queue afterwards.
    // Every source is a little different, so a copy saved in the wrong
    // place shows. m_repaired[i] holds the bytes of copy i.
    void Repair(const std::vector<std::string>& names)
    {
        std::vector<std::string> sources;
        int nGone = 0;
        for (size_t i = 0; i < names.size(); i++) {
            if (names[i] == kGoneSource) {
                sources.push_back(m_scratch->Path("src\\gone" + std::to_string(i) + ".doc"));
                m_robot.Expect(Answer::Button(IDOK));
                nGone++;
                continue;
            }
            Bytes b = DamagedLetter();
            b[5000] = (char)('a' + i);
            sources.push_back(m_scratch->Put("src\\" + std::to_string(i) + "\\" + names[i], b));
        }
        FillQueue(m_queue, sources);
        CJobRecorder repair(kRepairJob);
        ASSERT_EQ(1, repair.Run(m_queue));
        ASSERT_TRUE(m_robot.WaitForAll(5000));
        ASSERT_EQ((size_t)nGone, m_robot.Seen().size());
        for (const SeenDialog& d : m_robot.Seen())
            ASSERT_EQ(kCannotOpen, d.text);
        m_entries = EntriesOf(m_queue);
        m_repaired.clear();
        for (size_t i = 0; i < names.size(); i++) {
            ASSERT_EQ(names[i] == kGoneSource, m_entries[i] == "FAIL") << names[i];
            m_repaired.push_back(m_entries[i] == "FAIL" ? Bytes() : ReadAll(m_entries[i]));
        }
    }

    // Runs the save job over the queue with kSuffix and saveFolder, the
    // robot answering what the test queued, and checks what holds for
    // every run: exit code 1, every answer used, the queue unchanged, the
    // 2n + 1 notifications in order with these outcomes, both pauses of
    // every item (counted by the job thread's Sleep calls, and long enough),
    // and each box shown between its item's first pause and its outcome.
    // m_boxes then holds the dialogs of this run.
    void Save(const std::vector<bool>& succeeded, const std::string& saveFolder)
    {
        const size_t nBefore = m_robot.Seen().size();
        const std::vector<std::string> entries = EntriesOf(m_queue);
        const long nExit = m_recorder.Run(m_queue, kSuffix, saveFolder);
        ReleaseHeld();
        ASSERT_EQ(1, nExit) << "the job did not end with exit code 1";
        EXPECT_TRUE(m_robot.WaitForAll(5000));
        std::vector<SeenDialog> seen = m_robot.Seen();
        m_boxes.assign(seen.begin() + (ptrdiff_t)nBefore, seen.end());
        EXPECT_EQ(entries, EntriesOf(m_queue)) << "the save job must not write its queue";

        const std::vector<Notice>& n = m_recorder.notices;
        ASSERT_EQ(ExpectedCodes(PROGRESS_BEGIN_SAVE, succeeded), CodesOf(n)) << Describe(m_boxes);
        EXPECT_EQ(Pauses(0), n[0].sleeps) << "before the first item";
        for (size_t i = 0; i < succeeded.size(); i++) {
            SCOPED_TRACE("item " + std::to_string(i));
            const Notice& begin = n[2 * i];
            const Notice& outcome = n[2 * i + 1];
            const Notice& next = n[2 * i + 2];
            // Saved or failed, one pause before the outcome and one after it.
            EXPECT_EQ(Pauses(1), outcome.sleeps) << "before the outcome";
            EXPECT_EQ(Pauses(1), next.sleeps) << "after the outcome";
            EXPECT_GE(outcome.ms - begin.ms, kPauseMs);
            EXPECT_GE(next.ms - outcome.ms, kPauseMs);
            EXPECT_LT(begin.boxLastSeenMs, 0) << "a box of the job before the item began";
            EXPECT_LT(next.boxLastSeenMs, 0) << "a box of the job after the item's outcome";
            if (!succeeded[i]) {
                EXPECT_GE(outcome.boxLastSeenMs, 0) << "no box before PROGRESS_FAILED";
            }
            // The first pause comes before any box or dialog of the item.
            if (outcome.boxFirstSeenMs >= 0) {
                EXPECT_GE(outcome.boxFirstSeenMs - begin.ms, kPauseMs) << "a box before the item's first pause";
            }
        }
    }

    // The dialogs of the last save, in order: the job's own boxes exactly,
    // the save-as dialog a file dialog; each without owner, from the job's
    // thread.
    void ExpectBoxes(const std::vector<Box>& expected)
    {
        ASSERT_EQ(expected.size(), m_boxes.size()) << Describe(m_boxes);
        for (size_t i = 0; i < expected.size(); i++) {
            SCOPED_TRACE("dialog " + std::to_string(i));
            const SeenDialog& d = m_boxes[i];
            EXPECT_EQ(nullptr, d.hOwner);
            EXPECT_EQ(m_recorder.jobThreadId, d.dwThreadId);
            if (expected[i] == Box::SaveAs) {
                EXPECT_TRUE(d.bFileDialog) << "not a file dialog: \"" << d.caption << "\"";
                continue;
            }
            EXPECT_FALSE(d.bFileDialog);
            EXPECT_EQ(kCaption, d.caption);
            EXPECT_EQ(robot::Icon::Information, d.icon);
            if (expected[i] == Box::Overwrite) {
                EXPECT_EQ(kOverwrite, d.text);
                EXPECT_EQ(std::vector<int>({IDYES, IDNO}), d.buttons);
            } else {
                EXPECT_EQ(kCannotSave, d.text);
                EXPECT_EQ(std::vector<int>({IDOK}), d.buttons);
            }
        }
    }

    // Another program opens the file: share 0 keeps everyone else out,
    // FILE_SHARE_READ | FILE_SHARE_WRITE refuses only those who will not
    // share. Closed when the save job has ended.
    bool Hold(const std::string& path, DWORD dwShare)
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, dwShare, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        std::lock_guard<std::mutex> guard(m_lock);
        m_held.push_back(h);
        return true;
    }
    void ReleaseHeld()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (HANDLE h : m_held)
            CloseHandle(h);
        m_held.clear();
    }

    // The answer after a first look: the full path and the name a save-as
    // dialog shows are noted, and lockPath (when given) is opened by
    // another program just before the answer, so the copy the answer leads
    // to fails. That program shares the file for deletion only: CopyFile
    // cannot read it, while DeleteFile could still remove it (at the close
    // of the last handle), so a job that deletes the repaired copy after a
    // failed copy shows. Held with no sharing at all the delete would fail
    // as well, whatever the job did.
    Answer Prepared(Answer answer, const std::string& lockPath = "")
    {
        return answer.Inspect([this, lockPath](HWND hDlg) {
            std::lock_guard<std::mutex> guard(m_lock);
            m_shownPath = Query(hDlg, CDM_GETFILEPATH);
            m_shownName = Query(hDlg, CDM_GETSPEC);
            if (!lockPath.empty()) {
                HANDLE h = CreateFileA(lockPath.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                       nullptr);
                m_bLockFailed = h == INVALID_HANDLE_VALUE;
                if (!m_bLockFailed)
                    m_held.push_back(h);
            }
        });
    }

    std::string OutputPath(const std::string& base) const { return m_out + base + kSuffix + ".doc"; }

    std::unique_ptr<CTestScratchFolder> m_scratch;
    std::string m_tmp, m_out;
    DialogRobot m_robot;
    CJobRecorder m_recorder{kSaveJob};
    CStringList m_queue;
    std::vector<std::string> m_entries;
    std::vector<Bytes> m_repaired;
    std::vector<SeenDialog> m_boxes;

    std::mutex m_lock;                  // the robot's thread writes these too
    std::vector<HANDLE> m_held;
    std::string m_shownPath, m_shownName;
    bool m_bLockFailed = false;
};

TEST_F(SaveJobTest, EmptyQueueSendsDoneAlone)
{
    Save({}, m_out);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(FilesBelow(m_out).empty());
}

// Items in queue order, a failed repair among them, each saved under the
// source's name up to its last dot, the suffix and ".doc", with the bytes
// of its own repaired copy; the copies and their folders are gone.
TEST_F(SaveJobTest, SavesEveryItemInTurnUnderItsOutputName)
{
    ASSERT_NO_FATAL_FAILURE(Repair({"letter.doc", kGoneSource, "notes.v2.DOC", "readme"}));
    m_robot.Expect(Answer::Button(IDOK));
    ASSERT_NO_FATAL_FAILURE(Save({true, false, true, true}, m_out));
    ExpectBoxes({Box::CannotSave});

    EXPECT_EQ(std::vector<std::string>({"_fixed.doc", "letter_fixed.doc", "notes.v2_fixed.doc"}),
              FilesBelow(m_out));
    EXPECT_EQ(m_repaired[0], ReadAll(OutputPath("letter")));
    EXPECT_EQ(m_repaired[2], ReadAll(OutputPath("notes.v2")));
    EXPECT_EQ(m_repaired[3], ReadAll(OutputPath("")));
    EXPECT_TRUE(FilesBelow(m_tmp).empty());
    for (size_t i : {0, 2, 3})
        EXPECT_FALSE(FolderExists(FolderOf(m_entries[i]))) << m_entries[i];
}

// One item, every way it can end.
// The queue entry: "FAIL"; a copy deleted since the repair; a copy another
// program reads (sharing it with everyone); a copy.
enum class Entry { Fail, Missing, HeldOpen, Copy };
// The output path before the save: no file; the user's file; the user's
// file that another program reads (sharing it); in a save folder that
// does not exist.
enum class Out { Absent, Exists, ExistsHeldOpen, FolderMissing };
// Where the repaired bytes are afterwards: still in the temporary copy
// (its folder kept), at the output path or at the name typed into the
// save-as dialog (copy and folder gone), or nowhere (there was no copy).
enum class Place { Copy, Out, OtherName, Nowhere };

struct OutcomeCase {
    const char* label;
    Entry entry;
    Out out;
    std::vector<Box> boxes;     // in order
    int nOverwrite;             // the answer to the overwrite question
    bool bTypeName;             // save-as: another name typed, else Cancel
    bool bCopyFails;            // another program takes the copy at the last question (Prepared)
    bool bSaved;                // PROGRESS_OK
    Place bytesAt;
};

void PrintTo(const OutcomeCase& c, std::ostream* os)
{
    *os << c.label;
}

class SaveOutcomeTest : public SaveJobTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(SaveOutcomeTest, ShowsItsBoxesAndLeavesTheFilesSo)
{
    const OutcomeCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Repair({c.entry == Entry::Fail ? kGoneSource : "letter.doc"}));
    const std::string entry = m_entries[0];
    const std::string saveFolder = c.out == Out::FolderMissing ? m_scratch->Path("gone\\") : m_out;
    const std::string out = saveFolder + "letter" + kSuffix + ".doc";
    const std::string other = m_out + "other.doc";

    // A file that happens to be named FAIL in the current folder: the
    // marker is never taken for a path.
    const Bytes kNamedFail = "a file named FAIL";
    std::unique_ptr<CCurrentFolderOverride> current;
    if (c.entry == Entry::Fail) {
        m_scratch->Put("current\\FAIL", kNamedFail);
        current.reset(new CCurrentFolderOverride(m_scratch->Path("current")));
    }
    if (c.entry == Entry::Missing) {
        ASSERT_TRUE(DeleteFileA(entry.c_str()));
    }
    if (c.entry == Entry::HeldOpen) {
        ASSERT_TRUE(Hold(entry, FILE_SHARE_READ | FILE_SHARE_WRITE));
    }
    if (c.out == Out::Exists || c.out == Out::ExistsHeldOpen)
        WriteAll(out, kOldOutput);
    if (c.out == Out::ExistsHeldOpen) {
        ASSERT_TRUE(Hold(out, FILE_SHARE_READ | FILE_SHARE_WRITE));
    }

    // The answers: the last question before the copy is where another
    // program takes the copy.
    size_t nLastQuestion = 0;
    for (size_t i = 0; i < c.boxes.size(); i++)
        if (c.boxes[i] != Box::CannotSave)
            nLastQuestion = i;
    for (size_t i = 0; i < c.boxes.size(); i++) {
        const std::string lock = c.bCopyFails && i == nLastQuestion ? entry : "";
        switch (c.boxes[i]) {
        case Box::Overwrite: m_robot.Expect(Prepared(Answer::Button(c.nOverwrite), lock)); break;
        case Box::SaveAs:
            m_robot.Expect(Prepared(c.bTypeName ? Answer::FileName(other) : Answer::Cancel(), lock));
            break;
        case Box::CannotSave: m_robot.Expect(Answer::Button(IDOK)); break;
        }
    }

    ASSERT_NO_FATAL_FAILURE(Save({c.bSaved}, saveFolder));
    ExpectBoxes(c.boxes);
    EXPECT_FALSE(m_bLockFailed) << "the copy could not be taken before the answer";
    if (std::find(c.boxes.begin(), c.boxes.end(), Box::SaveAs) != c.boxes.end()) {
        // Wine opens the dialog in the output's folder with its name in
        // the file-name box: the full output path.
        EXPECT_EQ(out, m_shownPath);
        EXPECT_EQ("letter" + std::string(kSuffix) + ".doc", m_shownName);
    }

    // What the save folder holds afterwards, and what the copy became.
    const bool bOutWasThere = c.out == Out::Exists || c.out == Out::ExistsHeldOpen;
    std::vector<std::string> expectedFiles;
    if (bOutWasThere || c.bytesAt == Place::Out)
        expectedFiles.push_back("letter_fixed.doc");
    if (c.bytesAt == Place::OtherName)
        expectedFiles.push_back("other.doc");
    EXPECT_EQ(expectedFiles, FilesBelow(m_out));
    if (c.bytesAt == Place::Out) {
        EXPECT_EQ(m_repaired[0], ReadAll(out));
    } else if (bOutWasThere) {
        EXPECT_EQ(kOldOutput, ReadAll(out));
    }
    if (c.bytesAt == Place::OtherName) {
        EXPECT_EQ(m_repaired[0], ReadAll(other));
    }
    if (c.out == Out::FolderMissing) {
        EXPECT_FALSE(FolderExists(saveFolder));
    }

    if (c.entry == Entry::Fail) {
        EXPECT_EQ(std::vector<std::string>({"FAIL"}), FilesBelow(m_scratch->Path("current")));
        EXPECT_EQ(kNamedFail, ReadAll(m_scratch->Path("current\\FAIL")));
        return;
    }
    const bool bCopyKept = c.bytesAt == Place::Copy;
    EXPECT_EQ(bCopyKept, FileExists(entry)) << "the repaired copy";
    if (bCopyKept && FileExists(entry)) {
        EXPECT_EQ(m_repaired[0], ReadAll(entry));
    }
    if (c.entry != Entry::Missing) {
        EXPECT_EQ(bCopyKept, FolderExists(FolderOf(entry))) << "the copy's folder";
    }
}

const OutcomeCase kOutcomes[] = {
    // Not usable: no question, no file operation.
    {"FailEntry", Entry::Fail, Out::Absent, {Box::CannotSave}, 0, false, false, false, Place::Nowhere},
    {"CopyMissing", Entry::Missing, Out::Exists, {Box::CannotSave}, 0, false, false, false, Place::Nowhere},
    {"CopyHeldOpen", Entry::HeldOpen, Out::Exists, {Box::CannotSave}, 0, false, false, false, Place::Copy},
    // The output does not open: moved, or the move fails without a question.
    {"OutAbsentMoved", Entry::Copy, Out::Absent, {}, 0, false, false, true, Place::Out},
    {"OutHeldOpenMoveFails", Entry::Copy, Out::ExistsHeldOpen, {Box::CannotSave}, 0, false, false, false,
     Place::Copy},
    {"SaveFolderMissingMoveFails", Entry::Copy, Out::FolderMissing, {Box::CannotSave}, 0, false, false, false,
     Place::Copy},
    // The output opens: the overwrite question.
    {"YesCopied", Entry::Copy, Out::Exists, {Box::Overwrite}, IDYES, false, false, true, Place::Out},
    {"YesCopyFails", Entry::Copy, Out::Exists, {Box::Overwrite, Box::CannotSave}, IDYES, false, true, false,
     Place::Copy},
    {"NoOtherNameCopied", Entry::Copy, Out::Exists, {Box::Overwrite, Box::SaveAs}, IDNO, true, false, true,
     Place::OtherName},
    {"NoOtherNameCopyFails", Entry::Copy, Out::Exists, {Box::Overwrite, Box::SaveAs, Box::CannotSave}, IDNO, true,
     true, false, Place::Copy},
    {"NoSaveAsCancelled", Entry::Copy, Out::Exists, {Box::Overwrite, Box::SaveAs, Box::CannotSave}, IDNO, false,
     false, false, Place::Copy},
};

INSTANTIATE_TEST_SUITE_P(Items, SaveOutcomeTest, ::testing::ValuesIn(kOutcomes),
                         [](const ::testing::TestParamInfo<OutcomeCase>& info) { return info.param.label; });

// Saving the batch again: the copies moved or deleted the first time fail
// at once, with no question even though their outputs exist now; the copies
// left by a cancelled save-as and by a failed copy after Yes are offered
// again and saved.
TEST_F(SaveJobTest, SecondSaveOffersOnlyWhatTheFirstLeft)
{
    ASSERT_NO_FATAL_FAILURE(Repair({"moved.doc", "replaced.doc", "declined.doc", "retried.doc"}));
    WriteAll(OutputPath("replaced"), kOldOutput);
    WriteAll(OutputPath("declined"), kOldOutput);
    WriteAll(OutputPath("retried"), kOldOutput);
    m_robot.Expect(Answer::Button(IDYES));
    m_robot.Expect(Answer::Button(IDNO));
    m_robot.Expect(Answer::Cancel());
    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Prepared(Answer::Button(IDYES), m_entries[3]));
    m_robot.Expect(Answer::Button(IDOK));
    ASSERT_NO_FATAL_FAILURE(Save({true, true, false, false}, m_out));
    ExpectBoxes({Box::Overwrite, Box::Overwrite, Box::SaveAs, Box::CannotSave, Box::Overwrite, Box::CannotSave});
    EXPECT_FALSE(m_bLockFailed);
    EXPECT_EQ(kOldOutput, ReadAll(OutputPath("declined")));
    EXPECT_EQ(kOldOutput, ReadAll(OutputPath("retried")));
    const std::string base = m_tmp + "Salvadoc\\";
    EXPECT_EQ(std::vector<std::string>({m_entries[2].substr(base.size()), m_entries[3].substr(base.size())}),
              FilesBelow(base));

    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Answer::Button(IDOK));
    m_robot.Expect(Answer::Button(IDYES));
    m_robot.Expect(Answer::Button(IDYES));
    ASSERT_NO_FATAL_FAILURE(Save({false, false, true, true}, m_out));
    ExpectBoxes({Box::CannotSave, Box::CannotSave, Box::Overwrite, Box::Overwrite});
    for (size_t i = 0; i < 4; i++) {
        const char* bases[] = {"moved", "replaced", "declined", "retried"};
        EXPECT_EQ(m_repaired[i], ReadAll(OutputPath(bases[i]))) << bases[i];
        EXPECT_FALSE(FolderExists(FolderOf(m_entries[i]))) << m_entries[i];
    }
    EXPECT_TRUE(FilesBelow(m_tmp).empty());
}

// With no save folder the output is the bare output name, which lands in
// the process's current folder.
TEST_F(SaveJobTest, EmptySaveFolderSavesIntoTheCurrentFolder)
{
    ASSERT_NO_FATAL_FAILURE(Repair({"letter.doc"}));
    MakeFolder(m_scratch->Path("current"));
    {
        CCurrentFolderOverride current(m_scratch->Path("current"));
        ASSERT_NO_FATAL_FAILURE(Save({true}, ""));
    }
    ExpectBoxes({});
    EXPECT_EQ(std::vector<std::string>({"letter_fixed.doc"}), FilesBelow(m_scratch->Path("current")));
    EXPECT_EQ(m_repaired[0], ReadAll(m_scratch->Path("current\\letter_fixed.doc")));
    EXPECT_TRUE(FilesBelow(m_out).empty());
}

// Copies in numbered folders that this run did not make (left by an
// earlier run, or another instance's): saved as any copy, by a move or by
// a copy after Yes, but their folders stay.
TEST_F(SaveJobTest, FolderThisRunDidNotMakeStays)
{
    const Bytes left = "a copy an earlier run left";
    const std::vector<std::string> entries = {m_scratch->Put("tmp\\Salvadoc\\7\\moved.doc", left),
                                              m_scratch->Put("tmp\\Salvadoc\\8\\replaced.doc", left)};
    FillQueue(m_queue, entries);
    WriteAll(OutputPath("replaced"), kOldOutput);
    m_robot.Expect(Answer::Button(IDYES));
    ASSERT_NO_FATAL_FAILURE(Save({true, true}, m_out));
    ExpectBoxes({Box::Overwrite});
    EXPECT_EQ(left, ReadAll(OutputPath("moved")));
    EXPECT_EQ(left, ReadAll(OutputPath("replaced")));
    EXPECT_TRUE(FilesBelow(m_tmp).empty());
    EXPECT_TRUE(FolderExists(m_tmp + "Salvadoc\\7"));
    EXPECT_TRUE(FolderExists(m_tmp + "Salvadoc\\8"));
}

// A name typed into the save-as dialog without an extension. Wine's dialog
// completes it from the selected filter, "*.doc", so the copy is saved as
// renamed.doc in the folder the dialog shows, and reported saved.
TEST_F(SaveJobTest, NameTypedWithoutExtensionIsSavedAsTheDialogCompletesIt)
{
    ASSERT_NO_FATAL_FAILURE(Repair({"letter.doc"}));
    WriteAll(OutputPath("letter"), kOldOutput);
    m_robot.Expect(Answer::Button(IDNO));
    m_robot.Expect(Answer::FileName("renamed"));
    ASSERT_NO_FATAL_FAILURE(Save({true}, m_out));
    ExpectBoxes({Box::Overwrite, Box::SaveAs});
    EXPECT_EQ(std::vector<std::string>({"letter_fixed.doc", "renamed.doc"}), FilesBelow(m_out));
    EXPECT_EQ(m_repaired[0], ReadAll(m_out + "renamed.doc"));
    EXPECT_EQ(kOldOutput, ReadAll(OutputPath("letter")));
    EXPECT_FALSE(FileExists(m_entries[0]));
    EXPECT_FALSE(FolderExists(FolderOf(m_entries[0])));
}

}  // namespace
