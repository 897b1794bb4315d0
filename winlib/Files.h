// CFile, CFileException, CFileStatus and CTime: the file object and the
// time stamps it reports. One interface, two backends: Win32 handles
// (FileWin32.cpp) and POSIX descriptors (FilePosix.cpp), so the repair
// engine and its tests run natively and under Wine alike.
#pragma once

#include "AfxTypes.h"
#include "Strings.h"
#include <ctime>

class CTime {
public:
    CTime() {}
    explicit CTime(time_t t) : m_time(t) {}
    time_t GetTime() const { return m_time; }
    // strftime conversions, in local time.
    CString Format(const char* pszFormat) const;
    static CTime GetCurrentTime() { return CTime(time(nullptr)); }
private:
    time_t m_time = 0;
};

struct CFileStatus {
    CTime m_ctime;          // creation time
    CTime m_mtime;          // last write
    CTime m_atime;          // last access
    ULONGLONG m_size = 0;
    BYTE m_attribute = 0;
    char m_szFullName[260] = {0};
};

class CFileException {
public:
    enum {
        none, genericException, fileNotFound, badPath, tooManyOpenFiles,
        accessDenied, invalidFile, removeCurrentDir, directoryFull, badSeek,
        hardIO, sharingViolation, lockViolation, diskFull, endOfFile
    };
    CFileException(int cause = none, LONG lOsError = -1, const char* pszFileName = nullptr)
        : m_cause(cause), m_lOsError(lOsError), m_strFileName(pszFileName) {}

    // Raises the exception that fits the platform's error number.
    [[noreturn]] static void ThrowOsError(LONG lOsError, const char* pszFileName = nullptr);
    static int OsErrorToCause(LONG lOsError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        // Sharing. "No sharing" (shareCompat, shareExclusive) means:
        //  - Win32: share mode 0; no other handle, of any program, can read
        //    or write the file while we hold it, and we cannot open a file
        //    that someone else holds open.
        //  - POSIX: an exclusive advisory lock (flock). Our own programs
        //    honour it: every CFile takes a lock, exclusive for "no sharing"
        //    and shared otherwise, and an open whose lock is refused fails
        //    as a sharing violation. Programs that take no lock are not
        //    kept out.
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() {}
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE when the file cannot be opened; pError, when given, says why.
    virtual BOOL Open(const char* pszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
#ifndef _WIN32
    // Takes over a descriptor the caller opened itself (with flags Open
    // does not offer, such as O_NONBLOCK); the object closes it.
    void Attach(int fd, const char* pszFileName);
#endif
    virtual void Close();
    BOOL IsOpen() const;

    // The last component of the full path (FileNameOfPath).
    CString GetFileName() const;
    CString GetFilePath() const { return m_strFileName; }

    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    // Reads up to nCount bytes; returns how many it got (0 at the end).
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Writes all nCount bytes or raises CFileException.
    virtual void Write(const void* lpBuf, UINT nCount);
    // Cuts the file short or lengthens it (with zeros) to nNewLen bytes;
    // the position stays where it was. Raises CFileException.
    virtual void SetLength(ULONGLONG nNewLen);
    BOOL GetStatus(CFileStatus& rStatus) const;

    // The platform's own handle of the open file (a descriptor on POSIX),
    // for the platform's calls; the object keeps it and closes it.
#ifdef _WIN32
    HANDLE GetOsHandle() const { return m_hFile; }
#else
    int GetOsHandle() const { return m_fd; }
#endif

private:
#ifdef _WIN32
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
    CString m_strFileName;   // full path
};

// The last component of a path: the text after its last separator (the
// whole text when it has none). On Windows a backslash, a slash or a
// colon separates; on POSIX only a slash does.
CString FileNameOfPath(const CString& path);
