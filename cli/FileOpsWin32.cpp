// Win32 backend of the tool's file operations.
#include "FileOps.h"

#include "Files.h"

#include <algorithm>
#include <vector>

CString OsErrorText(LONG lOsError)
{
    char buf[512];
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                               (DWORD)lOsError, 0, buf, sizeof buf, nullptr);
    while (n > 0 && (buf[n - 1] == '\r' || buf[n - 1] == '\n' || buf[n - 1] == '.' || buf[n - 1] == ' '))
        --n;
    if (n == 0) {
        CString s;
        s.Format("error %ld", (long)lOsError);
        return s;
    }
    return CString(buf, (int)n);
}

CString JoinPath(const CString& dir, const CString& name)
{
    if (dir.IsEmpty())
        return name;
    char last = dir[dir.GetLength() - 1];
    if (last == '\\' || last == '/' || last == ':')
        return dir + name;
    return dir + "\\" + name;
}

CString TempFolderRoot(CString* pstrOrigin)
{
    if (pstrOrigin)
        *pstrOrigin = "TMP or TEMP";   // GetTempPath's first choices
    char buf[MAX_PATH + 1];
    DWORD n = ::GetTempPathA(sizeof buf, buf);
    return n == 0 || n > MAX_PATH ? CString(".\\") : CString(buf, (int)n);
}

BOOL CanWriteInto(const CString& folder, LONG& lOsError)
{
    // Whether the user may write there is the folder's access list's to
    // say; only its existence is checked here.
    DWORD attributes = ::GetFileAttributesA(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        lOsError = (LONG)::GetLastError();
        return FALSE;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        lOsError = ERROR_DIRECTORY;
        return FALSE;
    }
    return TRUE;
}

BOOL MakePrivateFolder(const CString& root, CString& folder, LONG& lOsError)
{
    // The folder inherits the temporary folder's access rights, which are
    // the user's own; a fresh name per attempt keeps two runs apart.
    static unsigned s_nCounter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        CString name;
        name.Format("salvadoc-%lu-%u", (unsigned long)::GetCurrentProcessId(), s_nCounter++);
        CString path = JoinPath(root, name);
        if (::CreateDirectoryA(path, nullptr)) {
            folder = path;
            return TRUE;
        }
        DWORD err = ::GetLastError();
        if (err != ERROR_ALREADY_EXISTS) {
            lOsError = (LONG)err;
            return FALSE;
        }
    }
    lOsError = ERROR_ALREADY_EXISTS;
    return FALSE;
}

void RemoveFileQuietly(const CString& path)
{
    if (!path.IsEmpty())
        ::DeleteFileA(path);
}

void RemoveFolderQuietly(const CString& path)
{
    if (!path.IsEmpty())
        ::RemoveDirectoryA(path);
}

BOOL PathExists(const CString& path)
{
    return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

BOOL IsFolder(const CString& path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
           && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

static BOOL IdOfHandle(HANDLE h, CFileId& id)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(h, &info))
        return FALSE;
    id.nDevice = info.dwVolumeSerialNumber;
    id.nIndex = ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
    return TRUE;
}

BOOL GetFileId(const CString& path, CFileId& id)
{
    // No access asked: only the file's information is read.
    HANDLE h = ::CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = IdOfHandle(h, id);
    ::CloseHandle(h);
    return ok;
}

BOOL GetOpenFileId(CFile& file, CFileId& id)
{
    return IdOfHandle(file.GetOsHandle(), id);
}

BOOL OpenInputFile(const CString& path, CFile& file, CInputRefusal& why)
{
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        why.kind = CInputRefusal::NotRegular;
        why.pszWhat = "a directory";
        return FALSE;
    }
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &error)) {
        const bool bInUse = error.m_lOsError == ERROR_SHARING_VIOLATION || error.m_lOsError == ERROR_LOCK_VIOLATION;
        why.kind = bInUse ? CInputRefusal::InUse : CInputRefusal::OsError;
        why.lOsError = error.m_lOsError;
        return FALSE;
    }
    // Device names (CON, NUL, COM1) and pipes open like files.
    switch (::GetFileType(file.GetOsHandle())) {
    case FILE_TYPE_DISK:
        return TRUE;
    case FILE_TYPE_CHAR:
        why.pszWhat = "a character device";
        break;
    case FILE_TYPE_PIPE:
        why.pszWhat = "a pipe";
        break;
    default:
        why.pszWhat = "not a file of a known kind";
        break;
    }
    why.kind = CInputRefusal::NotRegular;
    file.Close();
    return FALSE;
}

BOOL MoveOpenFileTo(CFile& file, const CString& from, const CString& to, BOOL bReplace, LONG& lOsError)
{
    // Windows moves files by name only, so the open file is copied
    // through its handle beside to, under a name no other file has, and
    // that copy is moved into place: without MOVEFILE_REPLACE_EXISTING
    // the move fails on an existing target.
    const int slash = std::max(to.ReverseFind('\\'), to.ReverseFind('/'));
    const CString folder = slash < 0 ? CString(".") : to.Left(slash);
    char part[MAX_PATH];
    BOOL ok = FALSE;
    if (!::GetTempFileNameA(folder, "sal", 0, part)) {
        lOsError = (LONG)::GetLastError();
    } else if (!::DeleteFileA(part) || !CopyOpenFile(file, part, lOsError)) {
        if (lOsError == 0)
            lOsError = (LONG)::GetLastError();
    } else {
        ok = ::MoveFileExA(part, to, bReplace ? MOVEFILE_REPLACE_EXISTING : 0);
        if (!ok) {
            lOsError = (LONG)::GetLastError();
            ::DeleteFileA(part);
        }
    }
    file.Close();
    if (ok)
        ::DeleteFileA(from);
    return ok;
}

BOOL CopyOpenFile(CFile& source, const CString& to, LONG& lOsError)
{
    // CopyFile works on names; the source is copied from its open handle,
    // so that what was opened is what is copied.
    try {
        CFile out;
        CFileException error;
        if (!out.Open(to, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &error)) {
            lOsError = error.m_lOsError;
            return FALSE;
        }
        std::vector<unsigned char> buf(COPY_BLOCK_SIZE);
        source.Seek(0, CFile::begin);
        for (UINT n; (n = source.Read(buf.data(), (UINT)buf.size())) > 0;)
            out.Write(buf.data(), n);
        out.Close();
        return TRUE;
    } catch (const CFileException& e) {
        lOsError = e.m_lOsError;
        ::DeleteFileA(to);
        return FALSE;
    }
}

BOOL IsExistsError(LONG lOsError)
{
    return lOsError == ERROR_ALREADY_EXISTS || lOsError == ERROR_FILE_EXISTS;
}
