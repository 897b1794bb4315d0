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

// Copies from into a newly created file to (never an existing one).
static BOOL CopyContents(const CString& from, const CString& to, LONG& lOsError)
{
    int in = open(from, O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        lOsError = errno;
        return FALSE;
    }
    BOOL ok = CopyDescriptorTo(in, to, lOsError);
    close(in);
    return ok;
}

static CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : slash == 0 ? CString("/") : path.Left(slash);
}

// Copies from into a new hidden file beside to, guarded so that an
// interruption leaves no half-written file in the output folder.
static BOOL CopyBeside(const CString& from, const CString& to, CString& part, LONG& lOsError)
{
    CString dir = FolderOf(to);
    for (int attempt = 0;; ++attempt) {
        part.Format("%s/.salvadoc-%ld-%d.part", (const char*)dir, (long)getpid(), attempt);
        GuardPartFile(part);
        LONG err = 0;
        if (CopyContents(from, part, err))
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

BOOL MoveFileTo(const CString& from, const CString& to, BOOL bReplace, LONG& lOsError)
{
    if (bReplace) {
        if (rename(from, to) == 0)
            return TRUE;
        if (errno != EXDEV) {
            lOsError = errno;
            return FALSE;
        }
    } else {
        // link() fails with EEXIST instead of replacing, so no existing
        // file can be clobbered between a check and the move.
        if (link(from, to) == 0) {
            unlink(from);
            return TRUE;
        }
        int err = errno;
        if (err != EXDEV && err != EPERM && err != ENOTSUP && err != EMLINK) {
            lOsError = err;
            return FALSE;
        }
    }
    // Another file system (or one without links): copy next to the target
    // first, so the output appears only once it is complete, and an old
    // output stays whole until then.
    CString part;
    if (!CopyBeside(from, to, part, lOsError))
        return FALSE;
    BOOL ok;
    if (bReplace) {
        ok = rename(part, to) == 0;
        if (!ok)
            lOsError = errno;
    } else {
        ok = PlaceWithoutReplacing(part, to, lOsError);
    }
    unlink(part);   // gone already after a rename; a link leaves it behind
    GuardPartFile(CString());
    if (ok)
        unlink(from);
    return ok;
}

BOOL IsExistsError(LONG lOsError)
{
    return lOsError == EEXIST;
}
