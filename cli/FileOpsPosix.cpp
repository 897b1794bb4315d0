// POSIX backend of the tool's file operations.
#include "FileOps.h"

#include "Files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

CString TempFolderRoot()
{
    const char* env = getenv("TMPDIR");
    return CString(env && *env ? env : "/tmp");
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

BOOL IsSameFile(const CString& a, const CString& b)
{
    struct stat sa, sb;
    return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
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

// Fixed buffers and flags: the signal handler may only call
// async-signal-safe functions and must never see a half-copied path.
static char s_szGuardFolder[4096];
static char s_szGuardFile[4096];
static char s_szGuardPart[4096];
static volatile sig_atomic_t s_bGuardArmed = 0;
static volatile sig_atomic_t s_bPartArmed = 0;

static void OnFatalSignal(int sig)
{
    if (s_bPartArmed)
        unlink(s_szGuardPart);
    if (s_bGuardArmed) {
        if (s_szGuardFile[0])
            unlink(s_szGuardFile);
        if (s_szGuardFolder[0])
            rmdir(s_szGuardFolder);
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// The signals that end the process and can be caught: the terminal's
// interrupt and quit keys, kill's default, a closed terminal or pipe.
// SIGKILL cannot be caught; nothing can clean up after it.
static void InstallGuard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // A signal the caller ignores (SIGINT in a background job) stays ignored.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE})
        if (signal(sig, OnFatalSignal) == SIG_IGN)
            signal(sig, SIG_IGN);
}

void GuardTempFolder(const CString& folder, const CString& file)
{
    InstallGuard();
    s_bGuardArmed = 0;
    if (folder.IsEmpty() || folder.GetLength() >= (int)sizeof s_szGuardFolder
        || file.GetLength() >= (int)sizeof s_szGuardFile)
        return;
    memcpy(s_szGuardFile, file.GetString(), (size_t)file.GetLength() + 1);
    memcpy(s_szGuardFolder, folder.GetString(), (size_t)folder.GetLength() + 1);
    s_bGuardArmed = 1;
}

void GuardPartFile(const CString& path)
{
    InstallGuard();
    s_bPartArmed = 0;
    if (path.IsEmpty() || path.GetLength() >= (int)sizeof s_szGuardPart)
        return;
    memcpy(s_szGuardPart, path.GetString(), (size_t)path.GetLength() + 1);
    s_bPartArmed = 1;
}
