// The file object on both backends: names, short reads, seeks, writes,
// refusals and what "no sharing" keeps out.
#include "Files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The result always ends with a separator. On POSIX, TMPDIR is used only when it is set and not
// empty, and /tmp otherwise.
std::string TempDir()
{
#ifdef _WIN32
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    return buf;
#else
    const char* t = getenv("TMPDIR");
    return std::string(t && *t ? t : "/tmp") + "/";
#endif
}

// Each test gets its own file, named after the test, so tests never share one. It starts as 1000
// 'a' bytes followed by 24 'b' bytes, 1024 in total, and is removed in TearDown.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = TempDir() + "salvadoc_file_" + info->name() + ".bin";
        Put(std::string(1000, 'a') + std::string(24, 'b'));
    }
    void TearDown() override { std::remove(m_path.c_str()); }
    void Put(const std::string& bytes)
    {
        // The temporary stream is flushed and closed at the end of the statement, so the file is
        // complete before any CFile opens it.
        std::ofstream(m_path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string m_path;
};

TEST(FileNameOfPath, TakesTheTextAfterTheLastSeparator)
{
    // Windows separates at '\\', '/' and a drive's ':'; POSIX only at '/',
    // where ':' and '\\' are ordinary characters of a name.
    struct Case { const char* path; const char* onWindows; const char* onPosix; } cases[] = {
        {"C:\\Docs\\letter.doc", "letter.doc", "C:\\Docs\\letter.doc"},
        {"/home/u/report.v2.doc", "report.v2.doc", "report.v2.doc"},
        {"C:letter.doc", "letter.doc", "C:letter.doc"},
        {"dir/sub\\mixed.doc", "mixed.doc", "sub\\mixed.doc"},
        {"in/draft:final.doc", "final.doc", "draft:final.doc"},
        {"notes:", "", "notes:"},
        {"plain.doc", "plain.doc", "plain.doc"},
        {"C:\\Docs\\", "", "C:\\Docs\\"},
        {"/home/u/", "", ""},
    };
    // The platform's column is chosen at compile time. For example, "dir/sub\mixed.doc" gives
    // "mixed.doc" on Windows but "sub\mixed.doc" on POSIX, and "/home/u/" gives an empty name on
    // both.
    for (const Case& c : cases) {
#ifdef _WIN32
        EXPECT_STREQ(FileNameOfPath(c.path), c.onWindows) << c.path;
#else
        EXPECT_STREQ(FileNameOfPath(c.path), c.onPosix) << c.path;
#endif
    }
}

TEST_F(FileTest, ReportsNameFullPathAndLength)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_EQ(f.GetLength(), 1024u);
    EXPECT_STREQ(f.GetFileName(), (std::string("salvadoc_file_") + "ReportsNameFullPathAndLength.bin").c_str());
    CString full = f.GetFilePath();
    // The full path has to end with the name that GetFileName reports.
    EXPECT_EQ(full.Right(f.GetFileName().GetLength()), f.GetFileName());
#ifdef _WIN32
    EXPECT_EQ(full[1], ':');
#else
    EXPECT_EQ(full[0], '/');
#endif
}

TEST_F(FileTest, ReadAcceptsFewerBytesAtTheEnd)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead));
    char buf[512];
    EXPECT_EQ(f.Seek(1000, CFile::begin), 1000u);
    // Seek returns the new position. From 1000 only the 24 'b' bytes are left, so Read returns 24
    // and then 0 at the end.
    EXPECT_EQ(f.Read(buf, sizeof buf), 24u);
    EXPECT_EQ(buf[0], 'b');
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    // A seek to 5000 lies past the 1024-byte end and succeeds, and reading there gives 0 bytes.
    EXPECT_EQ(f.Seek(5000, CFile::begin), 5000u);   // past the end is allowed
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
}

TEST_F(FileTest, WriteChangesOnlyWhatItCovers)
{
    {
        CFile f;
        ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeReadWrite));
        f.Seek(2, CFile::begin);
        // "XYZ" overwrites bytes 2 to 4, which gives "aaXYZa", while the length stays 1024.
        f.Write("XYZ", 3);
        f.Close();
        EXPECT_FALSE(f.IsOpen());
    }
    std::string bytes = Get();
    ASSERT_EQ(bytes.size(), 1024u);
    EXPECT_EQ(bytes.substr(0, 6), "aaXYZa");
    EXPECT_EQ(bytes.substr(1000), std::string(24, 'b'));
}

TEST_F(FileTest, WritePastTheEndExtendsTheFile)
{
    Put("short");
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeReadWrite));
    std::string block(512, 'h');
    f.Seek(0, CFile::begin);
    // Writing 512 bytes over the 5-byte file grows it to 512.
    f.Write(block.data(), (UINT)block.size());
    EXPECT_EQ(f.GetLength(), 512u);
}

// Shorter and longer again: what was cut off comes back as zeros, and
// the position stays where it was.
TEST_F(FileTest, SetLengthCutsAndLengthensKeepingThePosition)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeReadWrite));
    f.Seek(700, CFile::begin);
    // The position of 700 stays beyond the new length of 10. Lengthening to 20 then adds ten zero
    // bytes at offsets 10 to 19.
    f.SetLength(10);
    EXPECT_EQ(f.GetLength(), 10u);
    EXPECT_EQ(f.Seek(0, CFile::current), 700u);
    f.SetLength(20);
    f.Close();
    EXPECT_EQ(Get(), std::string(10, 'a') + std::string(10, '\0'));
}

TEST_F(FileTest, SetLengthOfAFileOpenForReadingRaisesFileException)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead));
    // The file was opened read-only, so SetLength throws and the file keeps all 1024 bytes.
    EXPECT_THROW(f.SetLength(5), CFileException);
    f.Close();
    EXPECT_EQ(Get().size(), 1024u);
}

TEST_F(FileTest, OpenOfAMissingFileFailsWithItsCause)
{
    CFile f;
    CFileException e;
    std::string missing = m_path + ".missing";
    // With &e passed in, Open returns FALSE rather than throwing and fills in m_cause.
    EXPECT_FALSE(f.Open(missing.c_str(), CFile::modeReadWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(FileTest, NoSharingKeepsOtherOpensOut)
{
    CFile holder;
    // The holder is opened without share flags, so every other open below fails with
    // sharingViolation, even a shareDenyNone reader. Once the holder closes, a new open succeeds.
    ASSERT_TRUE(holder.Open(m_path.c_str(), CFile::modeReadWrite));   // no share flags
    struct Case { UINT flags; } cases[] = {
        {CFile::modeRead | CFile::shareDenyNone},
        {CFile::modeRead},
        {CFile::modeReadWrite},
    };
    for (const Case& c : cases) {
        CFile other;
        CFileException e;
        EXPECT_FALSE(other.Open(m_path.c_str(), c.flags, &e)) << c.flags;
        EXPECT_EQ(e.m_cause, CFileException::sharingViolation) << c.flags;
    }
    holder.Close();
    CFile after;
    EXPECT_TRUE(after.Open(m_path.c_str(), CFile::modeReadWrite));
}

TEST_F(FileTest, SharedReadersDoNotExcludeEachOtherButExcludeNoSharing)
{
    CFile a, b, c;
    ASSERT_TRUE(a.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    EXPECT_TRUE(b.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyNone));
    // c asks for read-write with no sharing, which conflicts with the two readers already open.
    EXPECT_FALSE(c.Open(m_path.c_str(), CFile::modeReadWrite));
}

TEST_F(FileTest, CreateTruncatesOnlyWhenTheOpenSucceeds)
{
    CFile holder;
    ASSERT_TRUE(holder.Open(m_path.c_str(), CFile::modeRead));
    CFile creator;
    // The holder opened with no share flags, so the create fails. The file still has 1024 bytes
    // afterwards, which shows that modeCreate did not truncate before the open failed.
    EXPECT_FALSE(creator.Open(m_path.c_str(), CFile::modeWrite | CFile::modeCreate));
    holder.Close();
    EXPECT_EQ(Get().size(), 1024u);
    ASSERT_TRUE(creator.Open(m_path.c_str(), CFile::modeWrite | CFile::modeCreate));
    EXPECT_EQ(creator.GetLength(), 0u);
}

TEST_F(FileTest, RefusedWriteRaisesFileException)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead));
    EXPECT_THROW(f.Write("x", 1), CFileException);
}

TEST_F(FileTest, RefusedSeekRaisesFileException)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead));
    try {
        // A negative absolute position throws. FAIL is reached only if no exception comes.
        f.Seek(-10, CFile::begin);
        FAIL() << "a seek before the start was accepted";
    } catch (const CFileException& e) {
        EXPECT_NE(e.m_cause, CFileException::none);
    }
}

TEST_F(FileTest, StatusGivesSizeAndARecentTime)
{
    CFile f;
    ASSERT_TRUE(f.Open(m_path.c_str(), CFile::modeRead));
    CFileStatus st;
    ASSERT_TRUE(f.GetStatus(st));
    EXPECT_EQ(st.m_size, 1024u);
    time_t now = time(nullptr);
    // The file was written in SetUp, so its time must not be more than 5 seconds ahead of now or
    // more than an hour older.
    EXPECT_LE(st.m_ctime.GetTime(), now + 5);
    EXPECT_GT(st.m_ctime.GetTime(), now - 3600);
}

TEST(CTimeFormat, UsesStrftimeConversionsInLocalTime)
{
    struct tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 2;     // March
    t.tm_mday = 5;
    t.tm_hour = 12;
    // A tm_isdst of -1 lets mktime work out whether daylight saving applies, so local noon
    // converts back to the same local day. The expected day and month names are those of the C
    // locale.
    t.tm_isdst = -1;
    CTime when(mktime(&t));
    EXPECT_STREQ(when.Format("%a, %b %d, %Y"), "Thu, Mar 05, 2026");
}

}  // namespace
