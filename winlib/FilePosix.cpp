// POSIX backend of CFile: a file descriptor and an advisory lock.
#include "Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Errors from open, flock, lseek, read, write and ftruncate all land here; EWOULDBLOCK is what a
// refused non-blocking flock reports, so a lock held by another CFile comes out as
// sharingViolation, and unlisted errno values give genericException.
int CFileException::OsErrorToCause(LONG e)
{
    switch (e) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return badPath;
    case EMFILE: case ENFILE: return tooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case EWOULDBLOCK: return sharingViolation;
    case ESPIPE: case EINVAL: return badSeek;
    case EIO: return hardIO;
    case ENOSPC: case EFBIG: return diskFull;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, const char* pszFileName)
{
    throw CFileException(OsErrorToCause(lOsError), lOsError, pszFileName);
}

// Prefixes the working directory to a relative path without resolving dots or links: cwd "/home/u"
// with "a/b.txt" gives "/home/u/a/b.txt", while cwd "/" gives "/a/b.txt" because no second slash
// is added; if getcwd fails the path comes back as given.
static CString AbsolutePath(const char* path)
{
    if (path[0] == '/')
        return CString(path);
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd))
        return CString(path);
    CString full(cwd);
    if (full.GetLength() == 0 || full[full.GetLength() - 1] != '/')
        full += '/';
    return full + path;
}

// Unlike Close, the result of close is not checked, so no exception can leave the destructor.
CFile::~CFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::IsOpen() const
{
    return m_fd >= 0;
}

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_fd >= 0)
        Close();
    // The low two bits pick the access: 0 read, 1 write, 2 or 3 read and write. O_CLOEXEC is set
    // whatever modeNoInherit says.
    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3) {
    case modeRead: flags |= O_RDONLY; break;
    case modeWrite: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
    }
    // modeCreate alone creates or truncates; with modeNoTruncate existing contents stay; without
    // modeCreate a missing file fails with ENOENT, which maps to fileNotFound.
    if (nOpenFlags & modeCreate)
        flags |= (nOpenFlags & modeNoTruncate) ? O_CREAT : (O_CREAT | O_TRUNC);

    int share = nOpenFlags & 0x70;
    // Bits 0x70 hold the share mode: shareCompat (0) and shareExclusive (0x10) take the exclusive
    // lock, every other value a shared one.
    bool exclusive = share == shareCompat || share == shareExclusive;

    // Take the lock before truncating, so that a refused open changes nothing.
    int fd = ::open(pszFileName, flags & ~O_TRUNC, 0666);
    // errno is saved at once because the close calls below may overwrite it.
    int err = errno;
    if (fd >= 0) {
        struct stat st;
        // A read-only open can succeed on a directory; such a descriptor is refused as EISDIR,
        // which maps to accessDenied.
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            fd = -1;
            err = EISDIR;
        }
    }
    if (fd >= 0 && flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        err = errno;
        ::close(fd);
        fd = -1;
    }
    // The O_TRUNC bit, masked out of the open call, is still in flags and decides here whether to
    // truncate once the lock is held.
    if (fd >= 0 && (flags & O_TRUNC) && ftruncate(fd, 0) != 0) {
        err = errno;
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (pError)
            *pError = CFileException(CFileException::OsErrorToCause(err), err, pszFileName);
        return FALSE;
    }
    // The object changes only on success; a failed open leaves it closed, since any previous file
    // was closed at the start.
    m_fd = fd;
    m_strFileName = AbsolutePath(pszFileName);
    return TRUE;
}

void CFile::Attach(int fd, const char* pszFileName)
{
    if (m_fd >= 0)
        Close();
    m_fd = fd;
    m_strFileName = AbsolutePath(pszFileName);
}

void CFile::Close()
{
    if (m_fd >= 0) {
        int rc = ::close(m_fd);
        // The descriptor is cleared before the error check, so a failing close is not repeated by
        // a second Close or the destructor.
        m_fd = -1;
        if (rc != 0)
            CFileException::ThrowOsError(errno, m_strFileName);
    }
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (fstat(m_fd, &st) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    return (ULONGLONG)st.st_size;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Any nFrom other than current or end counts as begin.
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(m_fd, (off_t)lOff, whence);
    if (pos < 0)
        CFileException::ThrowOsError(errno, m_strFileName);
    return (ULONGLONG)pos;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // One read call, like ReadFile: a regular file gives all it has up to
    // nCount; fewer bytes only at its end.
    for (;;) {
        ssize_t n = ::read(m_fd, lpBuf, nCount);
        if (n >= 0)
            return (UINT)n;
        if (errno != EINTR)
            CFileException::ThrowOsError(errno, m_strFileName);
    }
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    const char* p = static_cast<const char*>(lpBuf);
    while (nCount > 0) {
        ssize_t n = ::write(m_fd, p, nCount);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            CFileException::ThrowOsError(errno, m_strFileName);
        }
        // A write that reports zero bytes would loop forever, so it is raised as disk full
        // instead.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, m_strFileName);
        p += n;
        nCount -= (UINT)n;
    }
}

void CFile::SetLength(ULONGLONG nNewLen)
{
    // ftruncate takes a signed off_t, so a length above LLONG_MAX would turn negative; it is
    // refused as EFBIG, which maps to diskFull.
    if (nNewLen > (ULONGLONG)LLONG_MAX)
        CFileException::ThrowOsError(EFBIG, m_strFileName);
    if (::ftruncate(m_fd, (off_t)nNewLen) != 0)
        CFileException::ThrowOsError(errno, m_strFileName);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st;
    // Unlike the other queries, a failing fstat is reported as FALSE, not thrown.
    if (fstat(m_fd, &st) != 0)
        return FALSE;
    rStatus.m_size = (ULONGLONG)st.st_size;
    rStatus.m_mtime = CTime(st.st_mtime);
    rStatus.m_atime = CTime(st.st_atime);
    // POSIX keeps no creation time in stat; the last write is the nearest.
    rStatus.m_ctime = rStatus.m_mtime;
    // Bit 0x01 is set exactly when the owner lacks write permission.
    rStatus.m_attribute = (st.st_mode & S_IWUSR) ? 0 : 0x01;
    // Longer paths are cut to 259 characters, and the last byte is forced to zero because strncpy
    // leaves a cut copy unterminated.
    strncpy(rStatus.m_szFullName, m_strFileName, sizeof rStatus.m_szFullName - 1);
    rStatus.m_szFullName[sizeof rStatus.m_szFullName - 1] = 0;
    return TRUE;
}
