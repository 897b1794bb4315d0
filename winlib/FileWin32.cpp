// Win32 backend of CFile: a file handle with the share mode of the flags.
#include "Files.h"

#include <cstring>

// ERROR_LOCK_VIOLATION and ERROR_HANDLE_EOF get their own causes on this platform; codes not
// listed give genericException.
int CFileException::OsErrorToCause(LONG e)
{
    switch (e) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_DRIVE: case ERROR_FILENAME_EXCED_RANGE: return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT: return accessDenied;
    case ERROR_INVALID_HANDLE: return invalidFile;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_NEGATIVE_SEEK: case ERROR_SEEK: return badSeek;
    case ERROR_HANDLE_DISK_FULL: case ERROR_DISK_FULL: return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return genericException;
    }
}

void CFileException::ThrowOsError(LONG lOsError, const char* pszFileName)
{
    throw CFileException(OsErrorToCause(lOsError), lOsError, pszFileName);
}

static CTime TimeOfFileTime(const FILETIME& ft)
{
    // FILETIME counts 100-nanosecond ticks from 1601 in two 32-bit halves; subtracting the epoch
    // and dividing gives seconds since 1970, so epoch + 25,000,000 gives 2, and any earlier time
    // becomes 0.
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    const ULONGLONG epoch = 116444736000000000ULL;   // 1970-01-01 in FILETIME units
    return CTime(t < epoch ? 0 : (time_t)((t - epoch) / 10000000ULL));
}

CFile::~CFile()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
}

BOOL CFile::IsOpen() const
{
    return m_hFile != INVALID_HANDLE_VALUE;
}

BOOL CFile::Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError)
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        Close();
    DWORD access = 0;
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    // shareDenyWrite lets others read, shareDenyRead lets others write, shareDenyNone lets them do
    // both; shareCompat, shareExclusive and other bit values give share mode 0.
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;   // shareCompat, shareExclusive: nobody else
    }
    // Without modeCreate a missing file fails; modeCreate alone truncates an existing file
    // (CREATE_ALWAYS); with modeNoTruncate an existing file is opened as it is (OPEN_ALWAYS).
    DWORD creation = OPEN_EXISTING;
    if (nOpenFlags & modeCreate)
        creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;

    char full[MAX_PATH * 4];
    // The full path is resolved before the file is touched; 0 means failure and a value at least
    // the buffer size is the length it would need, so both are reported as badPath without opening
    // anything.
    DWORD n = ::GetFullPathNameA(pszFileName, sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full) {
        if (pError)
            *pError = CFileException(CFileException::badPath, ERROR_BAD_PATHNAME, pszFileName);
        return FALSE;
    }
    // Null security attributes make the handle not inheritable by child processes.
    HANDLE h = ::CreateFileA(pszFileName, access, share, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        LONG err = (LONG)::GetLastError();
        if (pError)
            *pError = CFileException(CFileException::OsErrorToCause(err), err, pszFileName);
        return FALSE;
    }
    // m_strFileName keeps the resolved full path, not the name as given.
    m_hFile = h;
    m_strFileName = full;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) {
        // The handle is cleared before the error is raised, so the destructor does not close it
        // again.
        BOOL ok = ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
        if (!ok)
            CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    }
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    return (ULONGLONG)size.QuadPart;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER dist, pos;
    dist.QuadPart = lOff;
    // Any nFrom other than current or end counts as begin.
    DWORD method = nFrom == current ? FILE_CURRENT : nFrom == end ? FILE_END : FILE_BEGIN;
    if (!::SetFilePointerEx(m_hFile, dist, &pos, method))
        CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    return (ULONGLONG)pos.QuadPart;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    // A zero count returns before ReadFile; at the end of the file ReadFile succeeds with got 0,
    // and that 0 is returned.
    if (nCount == 0)
        return 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    return got;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD put = 0;
    if (nCount == 0)
        return;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &put, nullptr))
        CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    // A successful but short write is reported as disk full, so callers see either every byte
    // written or an exception.
    if (put != nCount)
        throw CFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

void CFile::SetLength(ULONGLONG nNewLen)
{
    // The end of the file is where the file pointer is: moved there and
    // back.
    const ULONGLONG nPosition = Seek(0, current);
    // SetEndOfFile cuts or extends at the file pointer, so the pointer goes to nNewLen and back:
    // at position 100, SetLength(40) ends the file at 40 and leaves the pointer at 100, past the
    // end.
    Seek((LONGLONG)nNewLen, begin);
    if (!::SetEndOfFile(m_hFile))
        CFileException::ThrowOsError((LONG)::GetLastError(), m_strFileName);
    Seek((LONGLONG)nPosition, begin);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    rStatus.m_size = ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    rStatus.m_ctime = TimeOfFileTime(info.ftCreationTime);
    rStatus.m_mtime = TimeOfFileTime(info.ftLastWriteTime);
    rStatus.m_atime = TimeOfFileTime(info.ftLastAccessTime);
    // Only the low byte of the attribute bits is kept.
    rStatus.m_attribute = (BYTE)info.dwFileAttributes;
    // Longer paths are cut to 259 characters and terminated by hand, as strncpy leaves a cut copy
    // unterminated.
    strncpy(rStatus.m_szFullName, m_strFileName, sizeof rStatus.m_szFullName - 1);
    rStatus.m_szFullName[sizeof rStatus.m_szFullName - 1] = 0;
    return TRUE;
}
