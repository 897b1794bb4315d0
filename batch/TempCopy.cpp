// The numbered folders under <temp>Salvadoc\ that hold the repair copies.
#include "TempCopy.h"

#include "AfxTypes.h"

#include <iterator>
#include <map>
#include <mutex>
#include <string>

namespace {

const DWORD kTempBufferSize = 256;
// CreateDirectoryA takes at most MAX_PATH - 12 characters with its NUL.
const int kMaxFolderLength = MAX_PATH - 12 - 1;
const int kMaxPathLength = MAX_PATH - 1;

// What this run made under the temporary folder: each copy's folder with
// the copy's path, and the program's own folder if it was made too. The
// repair and save jobs add and remove entries from their threads, the view
// from the GUI thread; one batch runs at a time, the lock is for safety.
struct MadeHere {
    std::mutex lock;
    std::map<std::string, std::string> copies;   // folder -> copy path
    std::string base;                            // <temp>Salvadoc, or empty
};

MadeHere& Made()
{
    static MadeHere made;
    return made;
}

// The folder part of a copy's path (the text before its last backslash).
std::string FolderOf(const CString& strCopyPath)
{
    const int nSlash = strCopyPath.ReverseFind('\\');
    return nSlash < 0 ? std::string() : std::string(strCopyPath.Left(nSlash));
}

// Removes one copy and its folder; FALSE when the folder stays (something
// else is in it, or it is in use), so a later release tries again.
bool RemoveCopy(const std::string& folder, const std::string& copy)
{
    ::DeleteFileA(copy.c_str());
    return ::RemoveDirectoryA(folder.c_str()) || ::GetFileAttributesA(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

CTempCopyFolder::CTempCopyFolder()
{
    char buf[kTempBufferSize];
    DWORD n = ::GetTempPathA(kTempBufferSize, buf);
    // A result of the buffer's size or more is the length the folder would
    // need: it did not fit, and the buffer holds nothing usable. Such a
    // folder is refused rather than cut short; every item then fails with
    // its own box. A result of 0 is a failure, "too long" when it says so.
    if (n >= kTempBufferSize || (n == 0 && ::GetLastError() == ERROR_FILENAME_EXCED_RANGE)) {
        m_baseError = TEMP_COPY_TOO_LONG;
        return;
    }
    if (n == 0) {
        m_baseError = TEMP_COPY_NO_FOLDER;
        return;
    }
    CString temp(buf, (int)n);
    if (temp[temp.GetLength() - 1] != '\\')
        temp += '\\';
    m_strBase = temp + "Salvadoc\\";
}

TempCopyResult CTempCopyFolder::MakeCopyPath(const CString& strFileName, CString& strCopyPath)
{
    if (m_strBase.IsEmpty())
        return m_baseError;
    CString base = m_strBase.Left(m_strBase.GetLength() - 1);
    if (base.GetLength() > kMaxFolderLength)
        return TEMP_COPY_TOO_LONG;
    if (::CreateDirectoryA(base, nullptr)) {
        std::lock_guard<std::mutex> guard(Made().lock);
        Made().base = std::string(base);
    } else if (::GetLastError() != ERROR_ALREADY_EXISTS) {
        return TEMP_COPY_NO_FOLDER;
    }

    for (; m_nNext > 0; ++m_nNext) {
        CString number;
        number.Format("%d", m_nNext);
        CString folder = m_strBase + number;
        CString path = folder + "\\" + strFileName;
        if (folder.GetLength() > kMaxFolderLength || path.GetLength() > kMaxPathLength)
            return TEMP_COPY_TOO_LONG;
        if (::CreateDirectoryA(folder, nullptr)) {
            ++m_nNext;
            std::lock_guard<std::mutex> guard(Made().lock);
            Made().copies[std::string(folder)] = std::string(path);
            strCopyPath = path;
            return TEMP_COPY_OK;
        }
        // Taken by an earlier run or another instance: try the next number.
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return TEMP_COPY_NO_FOLDER;
    }
    return TEMP_COPY_NO_FOLDER;
}

void CTempCopyFolder::Release(const CString& strCopyPath)
{
    std::lock_guard<std::mutex> guard(Made().lock);
    auto it = Made().copies.find(FolderOf(strCopyPath));
    if (it == Made().copies.end() || it->second != std::string(strCopyPath))
        return;
    if (RemoveCopy(it->first, it->second))
        Made().copies.erase(it);
}

void CTempCopyFolder::ReleaseAll()
{
    std::lock_guard<std::mutex> guard(Made().lock);
    std::map<std::string, std::string>& copies = Made().copies;
    for (auto it = copies.begin(); it != copies.end();)
        it = RemoveCopy(it->first, it->second) ? copies.erase(it) : std::next(it);
    // Only when empty: another instance's folders may be in it.
    if (!Made().base.empty() && ::RemoveDirectoryA(Made().base.c_str()))
        Made().base.clear();
}
