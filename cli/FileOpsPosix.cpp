// POSIX backend of the tool's file operations.
#include "FileOps.h"

#include "Files.h"
#include "SignalGuard.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

CString OsErrorText(LONG lOsError)
{
    return CString(strerror((int)lOsError));
}

CString JoinPath(const CString& dir, const CString& name)
{
    if (dir.IsEmpty())
        return name;
    if (dir[dir.GetLength() - 1] == '/')
        return dir + name;
    return dir + "/" + name;
}

CString TempFolderRoot(CString* pstrOrigin)
{
    const char* env = getenv("TMPDIR");
    const bool bFromEnvironment = env && *env;
    if (pstrOrigin)
        *pstrOrigin = bFromEnvironment ? "TMPDIR" : "the default";
    return CString(bFromEnvironment ? env : "/tmp");
}

BOOL CanWriteInto(const CString& folder, LONG& lOsError)
{
    struct stat st;
    if (stat(folder, &st) != 0) {
        lOsError = errno;
        return FALSE;
    }
    if (!S_ISDIR(st.st_mode)) {
        lOsError = ENOTDIR;
        return FALSE;
    }
    if (access(folder, W_OK | X_OK) != 0) {
        lOsError = errno;
        return FALSE;
    }
    return TRUE;
}

BOOL MakePrivateFolder(const CString& root, CString& folder, LONG& lOsError)
{
    CString templ = JoinPath(root, "salvadoc-XXXXXX");
    char* buf = templ.GetBuffer(templ.GetLength());
    if (!mkdtemp(buf)) {   // mode 0700
        lOsError = errno;
        return FALSE;
    }
    templ.ReleaseBuffer();
    folder = templ;
    return TRUE;
}

void RemoveFileQuietly(const CString& path)
{
    if (!path.IsEmpty())
        unlink(path);
}

void RemoveFolderQuietly(const CString& path)
{
    if (!path.IsEmpty())
        rmdir(path);
}

BOOL PathExists(const CString& path)
{
    struct stat st;
    return lstat(path, &st) == 0;
}

BOOL IsFolder(const CString& path)
{
    struct stat st;
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

static CFileId IdOf(const struct stat& st)
{
    CFileId id;
    id.nDevice = (ULONGLONG)st.st_dev;
    id.nIndex = (ULONGLONG)st.st_ino;
    return id;
}

BOOL GetFileId(const CString& path, CFileId& id)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return FALSE;
    id = IdOf(st);
    return TRUE;
}

BOOL GetOpenFileId(CFile& file, CFileId& id)
{
    struct stat st;
    if (fstat(file.GetOsHandle(), &st) != 0)
        return FALSE;
    id = IdOf(st);
    return TRUE;
}

// What a file that is not a regular one is, for the refusal.
static const char* KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file of a known kind";
}

BOOL OpenInputFile(const CString& path, CFile& file, CInputRefusal& why)
{
    // Looked at before opening: opening a device or a FIFO can block, or
    // act (a tape rewinds, a FIFO's writer is let go).
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        why.kind = CInputRefusal::NotRegular;
        why.pszWhat = KindOfFile(st.st_mode);
        return FALSE;
    }
    // O_NONBLOCK: should the name lead elsewhere by now, the open still
    // cannot wait; the descriptor is checked again below.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why.kind = CInputRefusal::OsError;
        why.lOsError = errno;
        return FALSE;
    }
    if (fstat(fd, &st) != 0) {
        why.kind = CInputRefusal::OsError;
        why.lOsError = errno;
        close(fd);
        return FALSE;
    }
    if (!S_ISREG(st.st_mode)) {
        why.kind = CInputRefusal::NotRegular;
        why.pszWhat = KindOfFile(st.st_mode);
        close(fd);
        return FALSE;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The shared lock the file object takes for readers: a program that
    // holds the file locked for itself keeps us out.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        why.kind = errno == EWOULDBLOCK ? CInputRefusal::InUse : CInputRefusal::OsError;
        why.lOsError = errno;
        close(fd);
        return FALSE;
    }
    file.Attach(fd, path);
    return TRUE;
}

// Copies the whole of in, from its start, to the end of out: the kernel's
// own copy, which takes the bytes through no buffer of ours, where it
// offers one; otherwise COPY_BLOCK_SIZE a read and a write. FALSE with the
// error number in lOsError.
static BOOL CopyDescriptor(int in, int out, LONG& lOsError)
{
    off_t offset = 0;
    for (;;) {
        ssize_t n = copy_file_range(in, &offset, out, nullptr, (size_t)1 << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return TRUE;
        if (errno == EINTR)
            continue;
        // Not offered for these files (an older kernel, two file systems,
        // a sandbox): copied the plain way, from where the kernel stopped.
        if (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM)
            break;
        lOsError = errno;
        return FALSE;
    }
    // A pipe has no place to seek to (and the kernel copied none of it).
    if (lseek(in, offset, SEEK_SET) < 0 && errno != ESPIPE) {
        lOsError = errno;
        return FALSE;
    }
    std::vector<char> buf(COPY_BLOCK_SIZE);
    for (;;) {
        ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lOsError = errno;
            return FALSE;
        }
        if (n == 0)
            return TRUE;
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, buf.data() + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                lOsError = w < 0 ? errno : ENOSPC;
                return FALSE;
            }
            done += w;
        }
    }
}

// Copies in into a newly created file to (never an existing one); a failed
// copy leaves no half file behind.
static BOOL CopyDescriptorTo(int in, const CString& to, LONG& lOsError)
{
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        lOsError = errno;
        return FALSE;
    }
    BOOL ok = CopyDescriptor(in, out, lOsError);
    if (close(out) != 0 && ok) {
        lOsError = errno;
        ok = FALSE;
    }
    if (!ok)
        unlink(to);
    return ok;
}

BOOL CopyOpenFile(CFile& source, const CString& to, LONG& lOsError)
{
    return CopyDescriptorTo(source.GetOsHandle(), to, lOsError);
}

static CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : slash == 0 ? CString("/") : path.Left(slash);
}

// A new hidden name beside to for a file on its way there, guarded so
// that an interruption leaves nothing in the output folder; attempt makes
// it one no other attempt has used.
static CString PartNameBeside(const CString& to, int attempt)
{
    CString part;
    part.Format("%s/.salvadoc-%ld-%d.part", (const char*)FolderOf(to), (long)getpid(), attempt);
    GuardPartFile(part);
    return part;
}

// Puts the open file in under a new part name beside to by make (a link
// or a copy), a fresh name for as long as the name is taken.
template <typename Make>
static BOOL MakeBeside(const CString& to, CString& part, LONG& lOsError, Make make)
{
    for (int attempt = 0;; ++attempt) {
        part = PartNameBeside(to, attempt);
        LONG err = 0;
        if (make(part, err))
            return TRUE;
        GuardPartFile(CString());
        if (err != EEXIST || attempt > 100) {
            lOsError = err;
            return FALSE;
        }
    }
}

// Puts part in the place of to without ever replacing an existing to.
static BOOL PlaceWithoutReplacing(const CString& part, const CString& to, LONG& lOsError)
{
    if (link(part, to) == 0)
        return TRUE;
    int err = errno;
    if (err == EEXIST || (err != EPERM && err != ENOTSUP && err != EMLINK)) {
        lOsError = err;
        return FALSE;
    }
    // A file system without hard links: a rename that refuses to replace.
    if (renameat2(AT_FDCWD, part, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return TRUE;
    err = errno;
    if (err != EINVAL && err != ENOSYS) {
        lOsError = err;
        return FALSE;
    }
    // Neither is supported there: test, then rename. Only another program
    // creating the output in between could be replaced.
    if (PathExists(to)) {
        lOsError = EEXIST;
        return FALSE;
    }
    if (rename(part, to) != 0) {
        lOsError = errno;
        return FALSE;
    }
    return TRUE;
}

// Gives the open file fd the name to, never replacing a file there: a
// link through /proc/self/fd, which names the file the descriptor holds.
// FALSE with errno set where that cannot be (another file system, no
// /proc, a file system without links, a name that exists).
static BOOL LinkOpenFile(int fd, const CString& to)
{
    CString self;
    self.Format("/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0;
}

BOOL MoveOpenFileTo(CFile& file, const CString& from, const CString& to, BOOL bReplace, LONG& lOsError)
{
    const int fd = file.GetOsHandle();
    BOOL ok = FALSE;
    if (!bReplace && LinkOpenFile(fd, to)) {
        ok = TRUE;
    } else if (!bReplace && errno == EEXIST) {
        lOsError = EEXIST;
    } else {
        // Linked beside to where it can be (a link straight to to has
        // failed already when not replacing), else copied there through
        // the handle; then renamed over to, or put in its place without
        // replacing it.
        CString part;
        const BOOL bLink = bReplace;
        const BOOL bBeside =
            MakeBeside(to, part, lOsError, [fd, bLink](const CString& name, LONG& err) {
                if (bLink && LinkOpenFile(fd, name))
                    return TRUE;
                if (bLink && errno == EEXIST) {
                    err = EEXIST;
                    return FALSE;
                }
                return CopyDescriptorTo(fd, name, err);
            });
        if (bBeside) {
            if (bReplace) {
                ok = rename(part, to) == 0;
                if (!ok)
                    lOsError = errno;
            } else {
                ok = PlaceWithoutReplacing(part, to, lOsError);
            }
            unlink(part);   // gone already after a rename; a link leaves it behind
            GuardPartFile(CString());
        }
    }
    file.Close();
    if (ok)
        unlink(from);
    return ok;
}

BOOL IsExistsError(LONG lOsError)
{
    return lOsError == EEXIST;
}
