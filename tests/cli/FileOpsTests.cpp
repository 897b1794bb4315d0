// The tool's move of a repaired copy into the output folder: what arrives
// is the file the repair held open, whatever its name leads to by then;
// when the two folders lie on different file systems, the output appears
// only complete, an existing output is never touched without --force, and
// an interrupted move leaves nothing behind in the output folder; and the
// copy of an open file into the temporary folder.
#include "FileOps.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string ReadAll(const std::string& path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    char buf[4096];
    for (ssize_t n; fd >= 0 && (n = read(fd, buf, sizeof buf)) > 0;)
        text.append(buf, (size_t)n);
    if (fd >= 0)
        close(fd);
    return text;
}

void WriteAll(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ((ssize_t)text.size(), write(fd, text.data(), text.size()));
    close(fd);
}

// A folder on the build's file system (the output) and one in /dev/shm
// (the copy), removed with what they hold.
class CrossFileSystemMove : public ::testing::Test {
protected:
    void SetUp() override
    {
        char out[] = "salvadoc-ops-out-XXXXXX";
        char tmp[] = "/dev/shm/salvadoc-ops-tmp-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(out));
        m_out = std::string(getcwd(m_cwd, sizeof m_cwd)) + "/" + out;
        if (!mkdtemp(tmp))
            GTEST_SKIP() << "no /dev/shm";
        m_tmp = tmp;
        struct stat a, b;
        ASSERT_EQ(0, stat(m_out.c_str(), &a));
        ASSERT_EQ(0, stat(m_tmp.c_str(), &b));
        if (a.st_dev == b.st_dev)
            GTEST_SKIP() << "/dev/shm is not another file system here";
    }
    void TearDown() override
    {
        for (const std::string& folder : {m_out, m_tmp}) {
            if (folder.empty())
                continue;
            for (const std::string& name : Names(folder))
                unlink((folder + "/" + name).c_str());
            rmdir(folder.c_str());
        }
    }

    // Moves the file at copy as the tool does: through a handle open on it.
    static BOOL MoveCopy(const std::string& copy, const std::string& out, BOOL bReplace, LONG& err)
    {
        CFile file;
        if (!file.Open(copy.c_str(), CFile::modeReadWrite | CFile::shareExclusive))
            return FALSE;
        return MoveOpenFileTo(file, copy.c_str(), out.c_str(), bReplace, err);
    }

    char m_cwd[4096] = "";
    std::string m_out, m_tmp;
};

TEST_F(CrossFileSystemMove, PutsTheWholeFileThereAndRemovesTheCopy)
{
    const std::string copy = m_tmp + "/a.doc", out = m_out + "/a_repaired.doc";
    const std::string text(200000, 'r');
    WriteAll(copy, text);
    LONG err = 0;
    ASSERT_TRUE(MoveCopy(copy, out, FALSE, err)) << err;
    EXPECT_EQ(text, ReadAll(out));
    EXPECT_EQ(std::vector<std::string>{"a_repaired.doc"}, Names(m_out));
    EXPECT_TRUE(Names(m_tmp).empty());
}

TEST_F(CrossFileSystemMove, NeverTouchesAnExistingOutputWithoutReplace)
{
    const std::string copy = m_tmp + "/a.doc", out = m_out + "/a_repaired.doc";
    WriteAll(copy, "new");
    WriteAll(out, "keep me");
    LONG err = 0;
    EXPECT_FALSE(MoveCopy(copy, out, FALSE, err));
    EXPECT_TRUE(IsExistsError(err)) << err;
    EXPECT_EQ("keep me", ReadAll(out));
    EXPECT_EQ(std::vector<std::string>{"a_repaired.doc"}, Names(m_out)) << "no part file left";
    EXPECT_EQ("new", ReadAll(copy)) << "the copy stays for another try";

    ASSERT_TRUE(MoveCopy(copy, out, TRUE, err)) << err;
    EXPECT_EQ("new", ReadAll(out));
    EXPECT_EQ(std::vector<std::string>{"a_repaired.doc"}, Names(m_out));
}

// The copy is a pipe here, so the move stops halfway, its part file
// written in part, until the signal comes.
TEST_F(CrossFileSystemMove, InterruptedLeavesNoOutputAndNoPartFile)
{
    for (bool bReplace : {false, true}) {
        SCOPED_TRACE(bReplace ? "replacing" : "not replacing");
        const std::string fifo = m_tmp + "/slow.doc", out = m_out + "/slow_repaired.doc";
        ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LONG err = 0;
            _exit(MoveCopy(fifo, out, bReplace, err) ? 0 : 1);
        }
        int writer = open(fifo.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        const std::string half(1000, 'h');
        ASSERT_EQ((ssize_t)half.size(), write(writer, half.data(), half.size()));
        bool bPartSeen = false;
        for (int i = 0; i < 2000 && !bPartSeen; i++) {
            for (const std::string& name : Names(m_out))
                bPartSeen = bPartSeen || (name.find(".part") != std::string::npos && ReadAll(m_out + "/" + name) == half);
            if (!bPartSeen)
                usleep(5000);
        }
        EXPECT_TRUE(bPartSeen) << "the move never wrote beside the output";
        kill(child, SIGTERM);
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        close(writer);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        EXPECT_TRUE(Names(m_out).empty()) << "left in the output folder: " << (Names(m_out).empty() ? "" : Names(m_out)[0]);
        unlink(fifo.c_str());
    }
}

// Another file put in the copy's place after the repair (another run
// writing into the same folder): the output is still the repaired file,
// linked or copied through its handle, on the same file system and across.
TEST_F(CrossFileSystemMove, TheOutputIsTheFileHeldOpenNotTheName)
{
    for (const std::string& copyFolder : {m_tmp, m_out + "-same"}) {
        for (BOOL bReplace : {FALSE, TRUE}) {
            SCOPED_TRACE(copyFolder + (bReplace ? ", replacing" : ", not replacing"));
            ASSERT_TRUE(copyFolder == m_tmp || mkdir(copyFolder.c_str(), 0700) == 0 || errno == EEXIST);
            const std::string copy = copyFolder + "/a.doc", other = copyFolder + "/other.doc";
            const std::string out = m_out + "/a_repaired.doc";
            WriteAll(copy, "repaired");
            if (bReplace)
                WriteAll(out, "old output");
            CFile file;
            ASSERT_TRUE(file.Open(copy.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
            WriteAll(other, "someone else's");
            ASSERT_EQ(0, rename(other.c_str(), copy.c_str()));
            LONG err = 0;
            ASSERT_TRUE(MoveOpenFileTo(file, copy.c_str(), out.c_str(), bReplace, err)) << err;
            EXPECT_EQ("repaired", ReadAll(out));
            EXPECT_EQ(std::vector<std::string>{"a_repaired.doc"}, Names(m_out)) << "no part file left";
            unlink(out.c_str());
            if (copyFolder != m_tmp) {
                for (const std::string& name : Names(copyFolder))
                    unlink((copyFolder + "/" + name).c_str());
                rmdir(copyFolder.c_str());
            }
        }
    }
}

}  // namespace

// The copy into the temporary folder: from the open source, whatever its
// name leads to by then, never over a file that exists.
class CopyOfOpenFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dir[] = "salvadoc-ops-copy-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        m_dir = dir;
    }
    void TearDown() override
    {
        for (const std::string& name : Names(m_dir))
            unlink((m_dir + "/" + name).c_str());
        rmdir(m_dir.c_str());
    }
    std::string m_dir;
};

TEST_F(CopyOfOpenFile, CopiesWhatWasOpenedWhole)
{
    const std::string source = m_dir + "/a.doc", target = m_dir + "/copy.doc";
    // Three blocks and a bit, so no block size can hide a lost tail.
    std::string text(3 * COPY_BLOCK_SIZE + 77, 'a');
    for (size_t i = 0; i < text.size(); i += 4093)
        text[i] = (char)('b' + i % 23);
    WriteAll(source, text);
    CFile file;
    ASSERT_TRUE(file.Open(source.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    // The name now leads elsewhere: what was opened is still what is copied.
    WriteAll(m_dir + "/other.doc", "another file");
    ASSERT_EQ(0, rename((m_dir + "/other.doc").c_str(), source.c_str()));
    LONG err = 0;
    ASSERT_TRUE(CopyOpenFile(file, target.c_str(), err)) << err;
    EXPECT_TRUE(ReadAll(target) == text) << "the copy differs from the file that was opened";
}

TEST_F(CopyOfOpenFile, NeverCopiesOverAFileThatExists)
{
    const std::string source = m_dir + "/a.doc", target = m_dir + "/copy.doc";
    WriteAll(source, "the source");
    WriteAll(target, "already here");
    CFile file;
    ASSERT_TRUE(file.Open(source.c_str(), CFile::modeRead | CFile::shareDenyWrite));
    LONG err = 0;
    EXPECT_FALSE(CopyOpenFile(file, target.c_str(), err));
    EXPECT_EQ(EEXIST, err);
    EXPECT_EQ("already here", ReadAll(target));
}
